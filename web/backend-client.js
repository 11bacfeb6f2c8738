// What the portal asks of the backend as the signed-in account: remote procedures, a table read
// and stored pictures. Each request carries a current access token, renewed first when it is about
// to expire; a token the backend calls expired (a clock that runs behind) is renewed once and the
// request sent again.
import { databaseFailure, send } from './backend-request.js';

export class BackendClient {
  // `settings`: answers a promise of the site's settings; `session`: the AuthSession.
  constructor(settings, session) {
    this.settings = settings;
    this.session = session;
  }

  async #request(path, { method = 'POST', body, headers = {} } = {}) {
    const { backendUrl, publishableKey } = await this.settings();
    const answer = await this.#asSignedIn((token) => send(`${backendUrl}${path}`, {
      method,
      headers: {
        apikey: publishableKey,
        Authorization: `Bearer ${token ?? publishableKey}`,
        'Content-Type': 'application/json',
        Accept: 'application/json',
        ...headers,
      },
      body,
    }));
    if (answer.status < 200 || answer.status >= 300) throw databaseFailure(answer);
    return answer.body;
  }

  // The answer of `attempt` (given the access token) as { status, body }, sent once more with a
  // renewed token when the backend called the token expired.
  async #asSignedIn(attempt) {
    const token = await this.session.accessToken();
    const answer = await attempt(token);
    if (answer.status === 401 && token && /expired/i.test(String(answer.body?.message)))
      return attempt(await this.session.accessToken({ renew: token }));
    return answer;
  }

  rpc(procedure, parameters) {
    return this.#request(`/rest/v1/rpc/${encodeURIComponent(procedure)}`, { body: parameters });
  }

  // The rows of a table read with the query (already encoded).
  select(table, query) {
    return this.#request(`/rest/v1/${encodeURIComponent(table)}?${query}`, { method: 'GET' });
  }

  // A stored picture as the signed-in account may read it, brought into the page's memory (never
  // the browser's cache): with a `transform` ({ width, height, resize }), its rendition of that
  // size, as WebP where storage can. One request, with no signed address to ask for first. Null when
  // storage answers with a refusal; a request that got no answer fails.
  async picture(bucket, path, transform = null, signal = undefined) {
    const { backendUrl, publishableKey } = await this.settings();
    const objectPath = path.split('/').map(encodeURIComponent).join('/');
    const road = transform ? 'render/image/authenticated' : 'object/authenticated';
    const query = transform ? `?${new URLSearchParams(Object.entries(transform).map(([key, value]) =>
      [key, String(value)]))}` : '';
    const answer = await this.#asSignedIn(async (token) => {
      const response = await fetch(
        `${backendUrl}/storage/v1/${road}/${encodeURIComponent(bucket)}/${objectPath}${query}`, {
          headers: { apikey: publishableKey, Authorization: `Bearer ${token ?? publishableKey}`,
                     Accept: 'image/webp,image/*;q=0.8' },
          cache: 'no-store', credentials: 'omit', redirect: 'error', referrerPolicy: 'no-referrer', signal,
        });
      if (response.ok) return { status: response.status, body: await response.blob() };
      return { status: response.status, body: await response.json().catch(() => null) };
    });
    return answer.status >= 200 && answer.status < 300 ? answer.body : null;
  }
}
