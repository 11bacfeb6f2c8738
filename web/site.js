// The website's page. Velmora's links carry the page they open in the fragment, which never
// reaches a server: "#/student-vote?election=…&station=…" is the voting station, which runs here
// in the browser; "#/portal-login?…" is handed on to the Velmora application through its own link
// scheme; any other address shows the site's few words. Whoever serves this page serves
// config.json beside it: the backend's address, its publishable key and the application's link
// scheme.
const route = /^#\/(student-vote|portal-login)(\?[^#]*)?$/.exec(location.hash);
let station = null;

function show(id) {
  for (const view of ['site', 'handover', 'station'])
    document.getElementById(view).hidden = view !== id;
}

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
      return {
        backendUrl: backend.href.replace(/\/+$/, ''),
        publishableKey: settings.publishableKey,
        deepLinkScheme: settings.deepLinkScheme,
      };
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
} else if (route) {
  // The fragment only ever becomes the end of the application's address, never part of the page.
  show('handover');
  loadSettings().then(({ deepLinkScheme }) => {
    const target = `${deepLinkScheme}://login-callback/${location.hash}`;
    document.getElementById('open').href = target;
    location.replace(target);
  });
} else {
  show('site');
}

// Another link typed into the same tab opens afresh, unless a ballot is open or a request runs:
// then the station stays where it is.
let shownAddress = location.href;
window.addEventListener('hashchange', () => {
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
