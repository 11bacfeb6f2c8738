// The portal's sign-in page: a parent or learner enters the school code, the e-mail address the
// school registered and a password; once the backend accepts them, the page links the signed-in
// account to the access the school approved and opens the portal. A parent without a password
// asks here for the set-up e-mail, whose link opens this website's own password page.
import { appIcon, button, el, icon, keepInView, setLabel, setText, spinner } from './portal-ui.js';

let fieldCount = 0;

// The sentence for a page whose own files could not be had, as failures of the network are worded.
export const connectionProblem =
  'Connection problem — Please check your internet connection and try again.';

function field(label, input) {
  const id = `portal-field-${++fieldCount}`;
  input.id = id;
  input.className = 'field';
  const caption = el('label', 'field-label role-body-small', label);
  caption.htmlFor = id;
  return { caption, input };
}

export class PortalLoginPage {
  // `portal`: the portal's services and navigation; `error` and `schoolCode`: the address's query;
  // `setup`: the page opens to ask for a set-up e-mail (the focus on what is still to type).
  constructor(portal, { error = null, schoolCode = null, setup = false }) {
    this.portal = portal;
    this.busy = false;
    this.sent = false;
    this.claiming = false;
    this.claimAttempted = false;
    this.shown = true;
    this.passwordHidden = true;
    this.#build();
    this.#setError(error ?? '');
    const code = (schoolCode ?? portal.baseSchoolCode ?? '').trim().toUpperCase();
    if (code !== '') this.code.value = code;
    this.email.value = portal.email;
    this.#showView();
    if (setup) {
      const next = [this.code, this.email].find((input) => input.value.trim() === '') ?? this.setupButton;
      requestAnimationFrame(() => next.focus());
    }
    // Back from "Check your email" returns to the form (the view has an entry of its own in the
    // browser's history).
    this.onHistory = () => {
      const sent = history.state?.portalView === 'sent' && this.sentText.textContent !== '';
      if (sent === this.sent || this.busy) return;
      this.sent = sent;
      if (!sent) this.#setError('');
      this.#showView();
    };
    window.addEventListener('popstate', this.onHistory);
    // The page takes typing at once; the session and the service arrive beside it.
    portal.services().then((services) => {
      if (!this.shown) return;
      this.stopWatching = services.session.onChange((event) => {
        if (event === 'SIGNED_IN' || event === 'TOKEN_REFRESHED') this.tryCompleteClaim();
      });
      // An account already signed in is claimed at once.
      requestAnimationFrame(() => this.#claimOnOpening());
    }, () => {});
  }

  // The data layer, or null (and why on the page) when its files could not be had.
  async #services() {
    try {
      return await this.portal.services();
    } catch {
      if (this.shown) this.#setError(connectionProblem);
      return null;
    }
  }

  close() {
    this.shown = false;
    window.removeEventListener('popstate', this.onHistory);
    this.stopWatching?.();
    this.stopKeeping?.();
  }

  #build() {
    const page = el('main', 'portal-page account-page');
    const column = el('div', 'account-column');
    const tile = el('div', 'app-icon-tile');
    tile.append(appIcon());
    column.append(tile, el('h1', 'role-display account-title', 'Parent & Learner Portal'),
                  el('p', 'role-body tone-secondary account-lead',
                     'Securely view school-approved learner information.'));

    // The sign-in form.
    const code = el('input');
    Object.assign(code, { placeholder: '0048207316', autocomplete: 'off', spellcheck: false,
                          maxLength: 64, enterKeyHint: 'next' });
    code.setAttribute('autocapitalize', 'characters');
    const email = el('input');
    Object.assign(email, { type: 'email', placeholder: 'parent@example.com', autocomplete: 'username',
                           maxLength: 320, enterKeyHint: 'next' });
    email.setAttribute('autocapitalize', 'none');
    email.addEventListener('input', () => {
      this.portal.email = email.value;
    });
    const password = el('input');
    Object.assign(password, { type: 'password', autocomplete: 'current-password', maxLength: 1024,
                              enterKeyHint: 'go' });
    this.code = code;
    this.email = email;
    this.password = password;
    this.eye = el('button', 'eye-button');
    this.eye.type = 'button';
    this.eye.addEventListener('click', () => this.#toggleHidden());
    this.#showEye();
    const passwordBox = el('div', 'password-box');
    passwordBox.append(password, this.eye);

    this.error = el('p', 'error role-body');
    this.error.setAttribute('role', 'alert');
    this.signInButton = button('Sign in');
    this.signInButton.type = 'submit';
    this.setupButton = button('Set or reset my password', 'outlined');
    this.setupButton.addEventListener('click', () => this.sendPasswordSetup());
    const form = el('form', 'account-form');
    form.noValidate = true;
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.signIn();
    });
    for (const [label, input] of [['School code', code], ['Registered email address', email]]) {
      const { caption } = field(label, input);
      form.append(caption, input);
    }
    const { caption } = field('Password', password);
    form.append(caption, passwordBox, this.error, this.signInButton, this.setupButton,
                el('p', 'role-caption tone-secondary',
                   'Use the email registered by your school and your password. New parents ' +
                   'receive an account setup invitation from the school.'));
    this.form = form;
    const stops = [code, email, password].map((input) => keepInView(input, this.signInButton));
    this.stopKeeping = () => stops.forEach((stop) => stop());

    // Opening the portal.
    this.opening = el('div', 'account-view centred');
    this.opening.append(spinner('Opening your portal'),
                        el('p', 'role-title-small', 'Opening your portal…'),
                        el('p', 'role-body tone-secondary',
                           'Securely linking your signed-in account to the access approved by your school.'));

    // The set-up e-mail is on its way.
    this.sentView = el('div', 'account-view centred');
    this.sentText = el('p', 'role-body');
    const back = button('Back to sign in');
    back.addEventListener('click', () => {
      if (history.state?.portalView === 'sent') {
        history.back();
        return;
      }
      this.sent = false;
      this.#setError('');
      this.#showView();
    });
    this.sentView.append(icon('mailRead', 'icon view-icon'), el('h2', 'role-title-small', 'Check your email'),
                         this.sentText, back);

    const panel = el('section', 'card account-card');
    panel.append(form, this.opening, this.sentView);
    this.staffButton = button('School staff sign in', 'text');
    this.staffButton.addEventListener('click', () => this.portal.handOverStaffSignIn());
    column.append(panel, this.staffButton);
    page.append(column);
    this.element = page;
  }

  // The sentence for a failure: its own words.
  async #wording(error) {
    try {
      return (await this.portal.services()).cleanError(error);
    } catch {
      return connectionProblem;
    }
  }

  #toggleHidden() {
    this.passwordHidden = !this.passwordHidden;
    this.password.type = this.passwordHidden ? 'password' : 'text';
    this.#showEye();
  }

  #showEye() {
    const name = this.passwordHidden ? 'Show password' : 'Hide password';
    this.eye.title = name;
    this.eye.setAttribute('aria-label', name);
    this.eye.replaceChildren(icon(this.passwordHidden ? 'visibility' : 'visibilityOff'));
  }

  #setError(text) {
    setText(this.error, text);
    this.error.hidden = text === '';
  }

  #setBusy(busy) {
    this.busy = busy;
    setLabel(this.signInButton, busy ? 'Signing in…' : 'Sign in');
    for (const control of [this.signInButton, this.setupButton, this.staffButton])
      control.disabled = busy;
  }

  #showView() {
    this.form.hidden = this.claiming || this.sent;
    this.opening.hidden = !this.claiming;
    this.sentView.hidden = this.claiming || !this.sent;
  }

  #codeInput() {
    return this.code.value.trim().toUpperCase();
  }

  async #claimOnOpening() {
    const { session, service, cleanError } = await this.portal.services();
    // Without the site's settings (the network) nobody is signed in here yet: "Sign in" asks again.
    const signedIn = await session.current().catch(() => null);
    if (!this.shown || !signedIn) return;
    if (this.#codeInput() !== '') {
      this.tryCompleteClaim();
      return;
    }
    // Signed in without a school code: the account's own access says which school it is.
    if (this.claiming || this.claimAttempted) return;
    this.claimAttempted = true;
    this.claiming = true;
    this.#showView();
    try {
      const access = await service.claimedAccess(null);
      if (!this.shown) return;
      if (access) {
        const found = await service.schoolCodeOf(access.school_id);
        if (!this.shown) return;
        this.portal.go('/portal', found ? { school: found } : {}, { claimed: access, replace: true });
        return;
      }
      this.claimAttempted = false;
    } catch (error) {
      if (!this.shown) return;
      this.claimAttempted = false;
      this.#setError(cleanError(error));
    }
    this.claiming = false;
    this.#showView();
  }

  async signIn() {
    if (this.busy) return;
    const code = this.#codeInput();
    const email = this.email.value.trim().toLowerCase();
    const password = this.password.value;
    if (code === '') return this.#setError('Enter your school code.');
    if (email === '' || !email.includes('@'))
      return this.#setError('Enter the email address registered by the school.');
    if (password === '') return this.#setError('Enter your password.');
    this.#setBusy(true);
    this.#setError('');
    this.claimAttempted = false;
    const services = await this.#services();
    if (!services) {
      this.#setBusy(false);
      return;
    }
    const { session, cleanError } = services;
    try {
      await session.signInWithPassword(email, password);
      await this.tryCompleteClaim();
    } catch (error) {
      if (!this.shown) return;
      this.#setError(cleanError(error));
      this.#setBusy(false);
    }
  }

  async tryCompleteClaim() {
    const code = this.#codeInput();
    if (!this.shown || this.claiming || this.claimAttempted || code === '') return;
    // Marked before the first wait: the sign-in and the event it causes start one claim between them.
    this.claimAttempted = true;
    const services = await this.#services();
    if (!services || !(await services.session.current())) {
      this.claimAttempted = false;
      return;
    }
    await this.#claim(code);
  }

  async #claim(code) {
    if (this.claiming) return;
    this.claiming = true;
    this.#setBusy(true);
    this.#setError('');
    this.#showView();
    try {
      const { session, service, FormatError, noAccessSentence } = await this.portal.services();
      const email = await session.email();
      const access = await service.claimedAccess(code);
      if (!access) throw new FormatError(noAccessSentence(email, code));
      if (this.shown) this.portal.go('/portal', { school: code }, { claimed: access, replace: true });
    } catch (error) {
      if (this.shown) {
        this.#setError(await this.#wording(error));
        this.sent = false;
        this.claimAttempted = false;
      }
    }
    if (!this.shown) return;
    this.claiming = false;
    this.#setBusy(false);
    this.#showView();
  }

  async sendPasswordSetup() {
    if (this.busy) return;
    const code = this.code.value.trim();
    const typed = this.email.value.trim();
    const email = typed.toLowerCase();
    if (code === '' || !email.includes('@'))
      return this.#setError('Enter your school code and registered email.');
    this.#setBusy(true);
    this.#setError('');
    const services = await this.#services();
    if (!services) {
      this.#setBusy(false);
      return;
    }
    const { session, cleanError } = services;
    try {
      await session.recover(email, this.portal.passwordSetupAddress(code));
      if (this.shown) {
        this.sent = true;
        setText(this.sentText, `If an account exists for ${typed}, a password setup email will ` +
                               'arrive. Open it once to choose your password. Afterward, sign in ' +
                               'here with your email and password.');
        history.pushState({ portalView: 'sent' }, '', location.href);
        this.#showView();
      }
    } catch (error) {
      if (this.shown) this.#setError(cleanError(error));
    }
    if (this.shown) this.#setBusy(false);
  }
}
