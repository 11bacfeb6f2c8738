// The website's own password page, opened by the set-up e-mail's link: the account chooses its
// password, the session the link brought ends, and the parent signs in afresh on the portal's
// sign-in page with the school code the link carried. A link that brought no session (used
// already, expired, or opened again from the history) says so and offers a new one.
import { button, el, icon, keepInView, setLabel, setText } from './portal-ui.js';

const linkUsed = 'This link has been used or has expired. Ask for a new one:';

export class ResetPasswordPage {
  // `services`: the portal's data layer; `schoolCode`: the portal set-up's school code, or null;
  // `linked`: whether the link brought a session; `error`: why it could not be taken, when that
  // was not the auth's refusal of the link.
  constructor(portal, services, { schoolCode = null, linked = true, error = null }) {
    this.portal = portal;
    this.services = services;
    this.schoolCode = schoolCode;
    this.busy = false;
    this.hidden = true;
    this.shown = true;
    this.#build();
    this.#setError('');
    this.form.hidden = !linked;
    this.unlinked.hidden = linked;
    setText(this.unlinkedText, error ? `${services.friendlyMessage(error)} ${linkUsed}` : linkUsed);
  }

  close() {
    this.shown = false;
    this.stopKeeping();
    if (this.dialog.open) this.dialog.close();
  }

  #build() {
    const page = el('main', 'portal-page account-page');
    const column = el('div', 'account-column narrow');
    const panel = el('section', 'card account-card');
    const form = el('form', 'account-form');
    form.noValidate = true;
    form.addEventListener('submit', (event) => {
      event.preventDefault();
      this.update();
    });
    const input = (id, label, autocomplete) => {
      const made = el('input', 'field');
      Object.assign(made, { id, type: 'password', autocomplete, maxLength: 1024 });
      const caption = el('label', 'field-label role-body-small', label);
      caption.htmlFor = id;
      return [caption, made];
    };
    const [newCaption, password] = input('portal-new-password', 'New password', 'new-password');
    const [confirmCaption, confirm] = input('portal-confirm-password', 'Confirm new password',
                                            'new-password');
    password.enterKeyHint = 'next';
    confirm.enterKeyHint = 'done';
    // Return in the first field moves on to the confirmation instead of sending half a form.
    password.addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && !event.isComposing) {
        event.preventDefault();
        confirm.focus();
      }
    });
    this.password = password;
    this.confirm = confirm;
    this.eye = el('button', 'eye-button');
    this.eye.type = 'button';
    this.eye.addEventListener('click', () => {
      this.hidden = !this.hidden;
      this.#showEye();
    });
    this.#showEye();
    const box = el('div', 'password-box with-icon');
    box.append(icon('lock', 'icon field-icon'), password, this.eye);
    const confirmBox = el('div', 'with-icon');
    confirmBox.append(icon('shield', 'icon field-icon'), confirm);
    this.error = el('p', 'error role-body');
    this.error.setAttribute('role', 'alert');
    this.updateButton = button('Update password');
    this.updateButton.type = 'submit';
    const heading = el('div', 'account-view centred');
    heading.append(icon('lockReset', 'icon view-icon'), el('h1', 'role-title-small', 'Choose a new password'));
    form.append(heading, newCaption, box, confirmCaption, confirmBox, this.error, this.updateButton);
    this.stopKeeping = keepInView(confirm, this.updateButton);
    this.form = form;

    // The link brought no session.
    this.unlinked = el('div', 'account-view centred');
    this.unlinkedText = el('p', 'role-body');
    this.unlinkedText.setAttribute('role', 'alert');
    const again = button('Set or reset my password');
    again.addEventListener('click', () => this.#toSignIn({ setup: true }));
    this.unlinked.append(icon('lockReset', 'icon view-icon'),
                         el('h1', 'role-title-small', 'Choose a new password'), this.unlinkedText, again);
    panel.append(form, this.unlinked);

    const back = button('Back to sign in', 'text');
    back.addEventListener('click', () => this.#toSignIn());
    column.append(panel, back);

    this.dialog = el('dialog', 'dialog');
    this.dialog.setAttribute('aria-labelledby', 'password-updated-title');
    const dialogPanel = el('div', 'dialog-panel');
    const title = el('h2', 'role-title', 'Password updated');
    title.id = 'password-updated-title';
    const next = button('Continue');
    next.addEventListener('click', () => {
      this.dialog.close();
      // The used link's page gives way to the sign-in page: Back does not return to it.
      this.#toSignIn({ replace: true });
    });
    const actions = el('div', 'dialog-actions');
    actions.append(next);
    dialogPanel.append(title, el('p', 'role-body', 'Your password has been changed successfully. ' +
                                                   'You can now sign in with your new password.'),
                       actions);
    this.dialog.append(dialogPanel);
    // Only "Continue" closes it: neither Escape nor a tap beside it.
    this.dialog.addEventListener('cancel', (event) => event.preventDefault());
    page.append(column, this.dialog);
    this.element = page;
  }

  #showEye() {
    const name = this.hidden ? 'Show password' : 'Hide password';
    this.eye.title = name;
    this.eye.setAttribute('aria-label', name);
    this.eye.replaceChildren(icon(this.hidden ? 'visibility' : 'visibilityOff'));
    for (const field of [this.password, this.confirm]) field.type = this.hidden ? 'password' : 'text';
  }

  #setError(text) {
    setText(this.error, text);
    this.error.hidden = text === '';
  }

  #setBusy(busy) {
    this.busy = busy;
    this.updateButton.disabled = busy;
    setLabel(this.updateButton, busy ? 'Updating…' : 'Update password');
  }

  #toSignIn(how = {}) {
    const code = (this.schoolCode ?? '').trim();
    this.portal.go('/portal-login', code === '' ? {} : { school: code }, how);
  }

  async update() {
    if (this.busy) return;
    const password = this.password.value;
    if (password.length < 8) return this.#setError('Password must be at least 8 characters.');
    if (this.confirm.value !== password) return this.#setError('Passwords do not match.');
    this.#setBusy(true);
    this.#setError('');
    try {
      await this.services.session.updatePassword(password);
      // The website keeps no session of its own: the account signs in afresh on the sign-in page.
      await this.services.session.signOut();
      if (this.shown) this.dialog.showModal();
    } catch (error) {
      if (this.shown) this.#setError(this.services.friendlyMessage(error));
    }
    if (this.shown) this.#setBusy(false);
  }
}
