// The parent and learner portal in the browser: "#/portal-login" (sign-in), "#/portal" (the
// dashboard) and "#/reset-password" (the password page that the set-up e-mail's link opens). The
// portal moves between its pages inside this one page; the session lives in the site's storage as
// the protocol's browser client keeps it. The e-mail's link returns to the site's own address
// with `portal_setup=1` and the school code in its query and the link's tokens in its fragment:
// those leave the address bar before anything else happens.
import { PortalLoginPage, connectionProblem } from './portal-login.js';
import { button, el, icon, spinner } from './portal-ui.js';

const pageAddress = /^#\/(portal-login|portal|reset-password)(?:\?([^#]*))?$/;
const sessionEnded = 'Session expired — Please sign in again to continue.';

// The query of the site's own address when it carries a portal set-up; null otherwise.
function setupQuery(search) {
  const query = new URLSearchParams(search);
  return query.get('portal_setup') === '1' ? query : null;
}

function queryText(query) {
  const items = Object.entries(query).filter(([, value]) => value !== null && value !== undefined);
  return items.length === 0 ? '' : `?${new URLSearchParams(items).toString()}`;
}

// The value of a key of a page address's query: the first one, decoded; null when absent.
function queryValue(query, key) {
  return new URLSearchParams(query ?? '').get(key);
}

// What the link's fragment brought: the session of a set-up or recovery link, or what went wrong.
function linkOutcome(hash) {
  if (hash.startsWith('#/')) return {};
  const fragment = new URLSearchParams(hash.replace(/^#/, ''));
  if (fragment.has('access_token') && fragment.has('refresh_token')) {
    return { link: { accessToken: fragment.get('access_token'),
                     refreshToken: fragment.get('refresh_token'),
                     expiresAt: Number(fragment.get('expires_at')),
                     expiresIn: Number(fragment.get('expires_in')) } };
  }
  if (fragment.has('error') || fragment.has('error_code'))
    return { failure: { message: fragment.get('error_description') ?? 'Email link is invalid or has expired',
                        code: fragment.get('error_code') ?? '' } };
  return {};
}

// Opens the portal in `root` on the site's settings (a function answering a promise of them).
// `load` imports a module of the site by its name, afresh after a failure; `handOverStaffSignIn`
// hands the browser on to the Velmora application. Answers the portal, which tells whether it
// follows an address itself.
export function openPortal(root, settings, { load, handOverStaffSignIn }) {
  document.title = 'Parent & Learner Portal';
  // The data layer, made once; a load that failed (the network) is tried again when next asked for.
  let made = null;
  let watched = false;
  const services = () => {
    made ??= load('portal-services.js').then(({ portalServices }) => {
      const loaded = portalServices(settings);
      if (!watched) {
        watched = true;
        watchSession(loaded.session);
      }
      return loaded;
    }).catch((error) => {
      made = null;
      throw error;
    });
    return made;
  };
  let page = null;
  let claimed = null;
  let offerSetup = false;
  let linkFailure = null;

  const portal = {
    // Answers a promise of the session, the backend client, the portal's service and the wording
    // of failures.
    services,
    load,
    handOverStaffSignIn,
    // The school code of the site's own address, when it has one.
    baseSchoolCode: queryValue(location.search, 'school'),
    // The e-mail address the parent typed last, or the one the set-up link was for: kept in the
    // page's memory while it moves between its pages, never stored.
    email: '',
    go,
    // The address the set-up e-mail's link returns to: this page with the set-up in its query.
    passwordSetupAddress: (code) => `${location.origin}${location.pathname}` +
      `?recover=1&school=${encodeURIComponent(code)}&portal_setup=1`,
  };

  function currentSchool() {
    const match = pageAddress.exec(location.hash);
    return match ? queryValue(match[2], 'school') : portal.baseSchoolCode;
  }

  // Opens the portal's page at the path: a new entry of the browser's history, so that Back returns
  // to the page before, or in place of the one shown. `claimed`: the access the sign-in page has
  // just claimed; `setup`: the sign-in page opens to ask for a set-up e-mail.
  function go(path, query, { replace = false, claimed: access = null, setup = false } = {}) {
    claimed = access;
    offerSetup = setup;
    const address = `${location.pathname}${location.search}#${path}${queryText(query)}`;
    if (replace) history.replaceState(null, '', address);
    else history.pushState(null, '', address);
    render();
  }

  function showPage(made) {
    page?.close();
    page = made;
    root.replaceChildren(made.element);
    window.scrollTo(0, 0);
  }

  let renders = 0;

  // The dashboard's files load while the parent types, so that "Sign in" waits only for the
  // backend.
  let dashboardAhead = false;
  function loadDashboardAhead() {
    if (dashboardAhead) return;
    dashboardAhead = true;
    for (const file of ['portal-dashboard.js', 'portal-sections.js', 'portal-snapshot.js', 'device-alerts.js',
                        'portal-card-files.js']) {
      const link = document.createElement('link');
      link.rel = 'modulepreload';
      link.href = new URL(`./${file}`, import.meta.url).href;
      document.head.append(link);
    }
  }

  async function render() {
    const match = pageAddress.exec(location.hash);
    if (!match) return;
    const [, name, query] = match;
    const school = queryValue(query, 'school');
    const access = claimed;
    const setup = offerSetup;
    claimed = null;
    offerSetup = false;
    const turn = ++renders;
    const latest = () => turn === renders;
    if (name === 'portal-login') {
      portal.alerts?.disable();
      showPage(new PortalLoginPage(portal, { error: queryValue(query, 'error'), schoolCode: school, setup }));
      requestAnimationFrame(() => setTimeout(loadDashboardAhead));
    } else {
      try {
        await renderWithServices(name, query, school, access, latest);
      } catch {
        if (latest()) showPage(unreachable());
      }
    }
  }

  async function renderWithServices(name, query, school, access, latest) {
    if (name === 'reset-password') {
      const [{ ResetPasswordPage }, loaded] = await Promise.all([load('portal-password.js'), services()]);
      // Without the session a set-up link brings, no password can be set here: the link was used
      // already, has expired, or the page was opened again from the history.
      const linked = linkFailure === null && await loaded.session.current();
      if (!latest()) return;
      if (linked) portal.email = (await loaded.session.email()) ?? portal.email;
      if (!latest()) return;
      const setup = queryValue(query, 'portal_setup') === '1';
      // The auth's refusal of the link says no more than that; a connection that failed says so.
      const failure = linkFailure instanceof loaded.AuthError ? null : linkFailure;
      showPage(new ResetPasswordPage(portal, loaded, { schoolCode: setup ? school : null, linked: Boolean(linked),
                                                       error: failure }));
      linkFailure = null;
      return;
    }
    const loaded = await services();
    if (!(await loaded.session.current())) {
      if (latest()) go('/portal-login', { school }, { replace: true });
      return;
    }
    const { PortalDashboardPage } = await load('portal-dashboard.js');
    if (latest()) showPage(new PortalDashboardPage(portal, loaded, { schoolCode: school, claimed: access }));
  }

  // A page whose files could not be had: why, and "Try again".
  function unreachable() {
    const element = el('main', 'portal-page');
    const view = el('div', 'error-view');
    const again = button('Try again', '', 'refresh');
    again.addEventListener('click', () => render());
    view.append(icon('lock', 'icon error-icon'), el('p', 'role-body', connectionProblem), again);
    element.append(view);
    return { element, close() {} };
  }

  // A renewal the auth refused ends the session: back to the sign-in page, with the school's code
  // and why.
  function watchSession(session) {
    session.onChange((event) => {
      if (event === 'REFUSED' || (event === 'SIGNED_OUT' && /^#\/portal(\?|$)/.test(location.hash)))
        go('/portal-login', { school: currentSchool(), error: event === 'REFUSED' ? sessionEnded : null },
           { replace: true });
    });
  }
  window.addEventListener('hashchange', () => render());

  (async () => {
    const setup = setupQuery(location.search);
    if (setup) {
      const { link, failure } = linkOutcome(location.hash);
      const keep = pageAddress.test(location.hash) && !location.hash.startsWith('#/reset-password');
      const target = keep ? location.hash.slice(1)
        : `/reset-password${queryText({ portal_setup: '1', school: setup.get('school') })}`;
      // The link's tokens leave the address bar at once.
      history.replaceState(null, '', `${location.pathname}#${target}`);
      if (link) {
        root.replaceChildren(el('main', 'portal-page loading-page'));
        root.firstChild.append(spinner());
      }
      try {
        const { session, AuthError } = await services();
        linkFailure = failure ? new AuthError(failure.message, 403, failure.code) : null;
        if (link) await session.takeFromLink(link).catch((error) => { linkFailure = error; });
      } catch {
        // The page's own files could not be had: the password page says so.
      }
    }
    render();
  })();

  return {
    // Whether the portal itself follows a change of the address to this one.
    follows: (address) => pageAddress.test(address.hash),
  };
}
