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

function show(id) {
  for (const view of ['site', 'handover', 'station', 'portal'])
    document.getElementById(view).hidden = view !== id;
}

// config.json is beside the page (read at the page's address, not at this module's), and fresh.
function loadSettings() {
  return fetch('config.json', { cache: 'no-store', credentials: 'omit', redirect: 'error' })
    .then((response) => {
      if (!response.ok) throw new Error(`config.json answered ${response.status}`);
      return response.json();
    })
    .then((settings) => {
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
  settings.then(({ deepLinkScheme }) => {
    const target = `${deepLinkScheme}://login-callback/${fragment}`;
    document.getElementById('open').href = target;
    if (computer) location.replace(target);
  });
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

if (route && route[1] === 'student-vote') {
  show('station');
  const query = route[2] || '';
  const settings = loadSettings();
  // Each request of the station reports a failure to load them as its own.
  settings.catch(() => {});
  import('./station.js').then(({ openStation }) => {
    station = openStation(document, {
      electionId: queryValue(query, 'election'),
      stationKey: queryValue(query, 'station'),
    }, settings);
  });
} else if (portalAddress) {
  show('portal');
  const settings = loadSettings();
  // Each request of the portal reports a failure to load them as its own.
  settings.catch(() => {});
  // The portal's styles and modules load side by side, not one after another: the page announces
  // what the sign-in page is drawn with, and here follows the data layer it takes its first
  // request with.
  const styles = new Promise((resolve) => {
    const link = document.createElement('link');
    link.rel = 'stylesheet';
    link.href = new URL('./portal.css', import.meta.url).href;
    link.addEventListener('load', resolve);
    link.addEventListener('error', resolve);
    document.head.append(link);
  });
  for (const file of ['portal-services.js', 'auth-session.js', 'backend-request.js', 'backend-client.js',
                      'portal-service.js', 'friendly-error.js', 'portal-rules.js']) {
    const link = document.createElement('link');
    link.rel = 'modulepreload';
    link.href = new URL(`./${file}`, import.meta.url).href;
    document.head.append(link);
  }
  Promise.all([import('./portal.js'), styles]).then(([{ openPortal }]) => {
    portal = openPortal(document.getElementById('portal'), settings, {
      handOverStaffSignIn: () => handOver(settings, '', () => show('portal')),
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
