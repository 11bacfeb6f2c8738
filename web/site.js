// The website's page. Velmora's links carry the page they open in the fragment, which never
// reaches a server: "#/student-vote?election=…&station=…" is the voting station, which runs here
// in the browser; "#/portal-login?…", "#/portal?…" and "#/reset-password?…" are the parent and
// learner portal, also in the browser (so is the set-up e-mail's return, this address with
// `portal_setup=1` in its query); any other address shows the site's few words. Whoever serves
// this page serves config.json beside it: the backend's address, its publishable key and the
// application's link scheme.
const route = /^#\/(student-vote)(\?[^#]*)?$/.exec(location.hash);
const portalAddress = /^#\/(portal-login|portal|reset-password)(\?[^#]*)?$/.test(location.hash) ||
                      new URLSearchParams(location.search).get('portal_setup') === '1';
let station = null;
let portal = null;
const connectionProblem = 'Connection problem — Please check your internet connection and try again.';

function show(id) {
  for (const view of ['site', 'handover', 'station', 'portal', 'unreachable'])
    document.getElementById(view).hidden = view !== id;
}

// config.json is beside the page (read at the page's address, not at this module's), and fresh.
// Answers a promise of the site's settings, read once they have come whole: when they did not (the
// network), the next request that needs them asks for them again, so that the page recovers as the
// network does. A failure of the network says so in its words, as the portal's sentences know them.
let settingsRead = null;
function siteSettings() {
  if (!settingsRead) {
    const reading = readSettings();
    settingsRead = reading;
    reading.catch(() => {
      if (settingsRead === reading) settingsRead = null;
    });
  }
  return settingsRead;
}

async function readSettings() {
  const lost = () => new Error('The network connection failed while the site\'s settings were read.');
  const response = await fetch('config.json', { cache: 'no-store', credentials: 'omit', redirect: 'error' })
    .catch(() => Promise.reject(lost()));
  if (!response.ok) throw new Error(`config.json answered ${response.status}`);
  const text = await response.text().catch(() => Promise.reject(lost()));
  const settings = JSON.parse(text);
  const backend = new URL(String(settings.backendUrl));
  if ((backend.protocol !== 'https:' && backend.protocol !== 'http:') ||
      typeof settings.publishableKey !== 'string' || settings.publishableKey === '' ||
      !/^[a-z][a-z0-9+.-]*$/i.test(String(settings.deepLinkScheme)))
    throw new Error('config.json is incomplete');
  narrowPolicy(backend);
  return {
    backendUrl: backend.href.replace(/\/+$/, ''),
    publishableKey: settings.publishableKey,
    deepLinkScheme: settings.deepLinkScheme,
  };
}

// The address of a file of the site by its name. A file asked for again after a failure comes at an
// address of its own, the attempt in its query (the page's policy allows it as the site's): a
// browser may keep the failure of an import for the page's life.
const failures = new Map();
function siteAddress(name) {
  const address = new URL(`./${name}`, import.meta.url);
  const before = failures.get(name) ?? 0;
  if (before > 0) address.searchParams.set('attempt', String(before + 1));
  return address.href;
}

function failed(name) {
  failures.set(name, (failures.get(name) ?? 0) + 1);
}

// A module of the site by its name, imported afresh after a failure.
function loadModule(name) {
  return import(siteAddress(name)).catch((error) => {
    failed(name);
    throw error;
  });
}

// A style sheet of the site by its name, once it has come; asked for afresh after a failure.
function loadStyles(name) {
  return new Promise((resolve, reject) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = siteAddress(name);
    link.addEventListener('load', resolve);
    link.addEventListener('error', () => {
      link.remove();
      failed(name);
      reject(new Error(`${name} did not arrive`));
    });
    document.head.append(link);
  });
}

// The page's own policy lets it connect to any HTTPS host, for a host that sends no policy with
// it; once the settings name the backend, a second policy allows only this site and the backend.
// Policies add up: every request must pass both.
function narrowPolicy(backend) {
  const policy = document.createElement('meta');
  policy.httpEquiv = 'Content-Security-Policy';
  policy.content = `connect-src 'self' ${backend.origin}; img-src 'self' data: blob: ${backend.origin}`;
  document.head.append(policy);
}

// Hands the browser on to the Velmora application, at the fragment given. `back`, when given,
// is offered as "Back to sign in" for a browser where the application does not open, and is where
// the browser's Back returns to (the hand-over has an entry of its own in its history). A computer
// is handed on at once; a device without a mouse or touchpad (a phone or a tablet, where Velmora
// does not run) is told that staff work on a computer, and is not sent to an address nothing there
// opens, which some browsers answer with an error page in place of this one: there "Open Velmora"
// waits to be pressed.
function handOver(settings, fragment, back = null) {
  const computer = matchMedia('(any-pointer: fine)').matches;
  for (const words of document.querySelectorAll('#handover [data-device]'))
    words.hidden = words.dataset.device !== (computer ? 'computer' : 'phone');
  show('handover');
  const backButton = document.getElementById('handover-back');
  backButton.hidden = back === null;
  if (back !== null) {
    history.pushState({ siteView: 'handover' }, '', location.href);
    const returned = () => {
      if (history.state?.siteView === 'handover') return;
      window.removeEventListener('popstate', returned);
      back();
    };
    window.addEventListener('popstate', returned);
    backButton.onclick = () => history.back();
  }
  // Without the site's settings (the network), "Open Velmora" asks for them again when pressed.
  const open = document.getElementById('open');
  open.removeAttribute('href');
  const handOn = (pressed) => settings().then(({ deepLinkScheme }) => {
    const target = `${deepLinkScheme}://login-callback/${fragment}`;
    open.href = target;
    if (pressed) location.assign(target);
    else if (computer) location.replace(target);
  }, () => {});
  open.onclick = (event) => {
    if (open.hasAttribute('href')) return;
    event.preventDefault();
    handOn(true);
  };
  handOn(false);
}

// The value of a key of the link's query as the application reads it: the first one, percent
// escapes decoded, "+" kept; "" when the key is absent.
function queryValue(query, key) {
  for (const item of query.replace(/^\?/, '').split('&')) {
    const equals = item.indexOf('=');
    const name = equals < 0 ? item : item.slice(0, equals);
    if (name !== key) continue;
    const value = equals < 0 ? '' : item.slice(equals + 1);
    try {
      return decodeURIComponent(value);
    } catch {
      return value;
    }
  }
  return '';
}

// Whether the site answers at all: config.json is small and never kept.
function siteAnswers() {
  return fetch('config.json', { cache: 'no-store', credentials: 'omit', redirect: 'error' })
    .then((response) => response.ok, () => false);
}

// Shows the view once what it is drawn with has come (`loading`, a function answering a promise)
// and `open` has drawn it. What did not come is told as a connection problem with "Try again", which
// asks afresh for what did not come. A browser that still answers an import with its failure once
// the site answers again (some keep a failed file's failure for the page's life) opens the page
// afresh: nothing has been done on it yet.
function showWhenLoaded(view, loading, open) {
  const again = document.getElementById('try-again');
  const reason = document.getElementById('unreachable-reason');
  // The words are in the page only while they are shown, and are said anew at each failure, so
  // that they are heard again.
  const unreachable = () => {
    show('unreachable');
    reason.replaceChildren(connectionProblem);
  };
  const attempt = () => loading().then((loaded) => {
    reason.replaceChildren();
    show(view);
    open(loaded);
  });
  again.addEventListener('click', async () => {
    if (again.disabled) return;
    again.disabled = true;
    again.textContent = 'Trying again…';
    try {
      await attempt();
      return;
    } catch {
      if (await siteAnswers()) {
        location.reload();
        return;
      }
    } finally {
      again.disabled = false;
      again.textContent = 'Try again';
    }
    unreachable();
  });
  show(view);
  attempt().catch(unreachable);
}

// The settings are asked for as the page loads, beside its modules, so that the first press need not
// wait for them (and the page's policy narrows as soon as it can); a failure leaves them to the
// next request that needs them.
if (route || portalAddress) siteSettings().catch(() => {});

if (route && route[1] === 'student-vote') {
  const query = route[2] || '';
  showWhenLoaded('station', () => loadModule('station.js'), ({ openStation }) => {
    station = openStation(document, {
      electionId: queryValue(query, 'election'),
      stationKey: queryValue(query, 'station'),
    }, siteSettings);
  });
} else if (portalAddress) {
  // The portal's styles and modules load side by side, not one after another: the page announces
  // what the sign-in page is drawn with, and here follows the data layer it takes its first
  // request with.
  for (const file of ['portal-services.js', 'auth-session.js', 'backend-request.js', 'backend-client.js',
                      'portal-service.js', 'name-order.js', 'friendly-error.js',
                      'portal-rules.js']) {
    const link = document.createElement('link');
    link.rel = 'modulepreload';
    link.href = new URL(`./${file}`, import.meta.url).href;
    document.head.append(link);
  }
  let styles = null;
  const loading = () => {
    styles ??= loadStyles('portal.css').catch((error) => {
      styles = null;
      throw error;
    });
    return Promise.all([loadModule('portal.js'), styles]);
  };
  showWhenLoaded('portal', loading, ([{ openPortal }]) => {
    portal = openPortal(document.getElementById('portal'), siteSettings, {
      load: loadModule,
      handOverStaffSignIn: () => handOver(siteSettings, '', () => show('portal')),
    });
  });
} else {
  show('site');
}

// Another link typed into the same tab opens afresh, unless a ballot is open or a request runs:
// then the station stays where it is.
let shownAddress = location.href;
window.addEventListener('hashchange', () => {
  // The portal moves between its own pages in place.
  if (portal?.follows(location)) {
    shownAddress = location.href;
    return;
  }
  if (station && !station.mayLeave()) {
    history.replaceState(null, '', shownAddress);
    return;
  }
  shownAddress = location.href;
  location.reload();
});
window.addEventListener('beforeunload', (event) => {
  if (station && !station.mayLeave()) event.preventDefault();
});
