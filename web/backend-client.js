// What the portal asks of the backend as the signed-in account: remote procedures, a table read
// and signed addresses of stored objects. Each request carries a current access token, renewed
// first when it is about to expire; a token the backend calls expired (a clock that runs behind)
// is renewed once and the request sent again.
import { databaseFailure, send } from './backend-request.js';

export class BackendClient {
  // `settings`: answers a promise of the site's settings; `session`: the AuthSession.
  constructor(settings, session) {
    this.settings = settings;
    this.session = session;
  }

  async #request(path, { method = 'POST', body, headers = {} } = {}) {
    const { backendUrl, publishableKey } = await this.settings();
    const attempt = async (token) => send(`${backendUrl}${path}`, {
      method,
      headers: {
        apikey: publishableKey,
        Authorization: `Bearer ${token ?? publishableKey}`,
        'Content-Type': 'application/json',
        Accept: 'application/json',
        ...headers,
      },
      body,
    });
    const token = await this.session.accessToken();
    let answer = await attempt(token);
    if (answer.status === 401 && token && /expired/i.test(String(answer.body?.message)))
      answer = await attempt(await this.session.accessToken({ renew: token }));
    if (answer.status < 200 || answer.status >= 300) throw databaseFailure(answer);
    return answer.body;
  }

  rpc(procedure, parameters) {
    return this.#request(`/rest/v1/rpc/${encodeURIComponent(procedure)}`, { body: parameters });
  }

  // The rows of a table read with the query (already encoded).
  select(table, query) {
    return this.#request(`/rest/v1/${encodeURIComponent(table)}?${query}`, { method: 'GET' });
  }

  // A signed address of an object of a storage bucket, valid for that many seconds; with a
  // `transform` ({ width, height, resize, quality, format }), the address of the picture's
  // rendition of that size.
  async signedUrl(bucket, path, seconds, transform = null) {
    const objectPath = path.split('/').map(encodeURIComponent).join('/');
    const answer = await this.#request(
      `/storage/v1/object/sign/${encodeURIComponent(bucket)}/${objectPath}`,
      { body: transform ? { expiresIn: seconds, transform } : { expiresIn: seconds } });
    let signed = answer?.signedURL ?? answer?.signedUrl;
    if (typeof signed !== 'string' || signed === '')
      throw new Error('The storage service did not return a signed URL.');
    // Some versions of the storage service name the object's road for a rendition too.
    if (transform) signed = signed.replace('/object/sign/', '/render/image/sign/');
    const { backendUrl } = await this.settings();
    return `${backendUrl}/storage/v1${signed}`;
  }
}
