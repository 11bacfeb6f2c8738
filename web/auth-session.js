// The signed-in session of the backend's auth, kept as the protocol's official browser client
// keeps one: a single entry in this site's localStorage under "sb-<first label of the backend's
// host>-auth-token", renewed shortly before its access token expires (one renewal at a time
// across the site's tabs), and ended on the server at sign-out. Nothing else is stored. Tokens
// travel only in request headers and bodies: never in an address, a message or the page.
import { AuthError, authFailure, send } from './backend-request.js';

// A token that expires within this many seconds is renewed before it is used.
const renewalMarginSeconds = 90;

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function nowSeconds() {
  return Math.floor(Date.now() / 1000);
}

// The session of a token answer: its tokens, when it ends and its user.
function sessionOf(answer, user = answer.user) {
  const expiresIn = Number(answer.expires_in);
  const expiresAt = Number(answer.expires_at) || nowSeconds() + (expiresIn || 3600);
  return {
    access_token: answer.access_token,
    token_type: 'bearer',
    expires_in: expiresIn || expiresAt - nowSeconds(),
    expires_at: expiresAt,
    refresh_token: answer.refresh_token,
    user: isObject(user) ? user : null,
  };
}

function isSession(value) {
  return isObject(value) && typeof value.access_token === 'string' && value.access_token !== '' &&
         typeof value.refresh_token === 'string' && value.refresh_token !== '' &&
         Number.isFinite(value.expires_at);
}

export class AuthSession {
  #settings;
  #listeners = new Set();

  // `settings` answers a promise of the site's settings (the backend's address and publishable
  // key), asked for again after a failure.
  constructor(settings) {
    this.#settings = settings;
    // Another tab of the site that signs in, renews or signs out changes this tab's session too.
    window.addEventListener('storage', async (event) => {
      const key = await this.#place().then((place) => place.key, () => null);
      if (key === null) return;
      if (event.key !== key && event.key !== null) return;
      const now = this.#read(key);
      const before = event.key === null ? null : this.#parse(event.oldValue);
      if (!now) this.#emit(before ? 'SIGNED_OUT' : null);
      else this.#emit(before ? 'TOKEN_REFRESHED' : 'SIGNED_IN');
    });
  }

  // Called with each change: "SIGNED_IN", "TOKEN_REFRESHED", "SIGNED_OUT" or "REFUSED" (a renewal
  // the auth refused: the session is gone). Answers the function that stops the calls.
  onChange(listener) {
    this.#listeners.add(listener);
    return () => this.#listeners.delete(listener);
  }

  #emit(event) {
    if (event) for (const listener of [...this.#listeners]) listener(event);
  }

  async #place() {
    const { backendUrl, publishableKey } = await this.#settings();
    return { backendUrl, publishableKey,
             key: `sb-${new URL(backendUrl).hostname.split('.')[0]}-auth-token` };
  }

  #parse(text) {
    try {
      const value = JSON.parse(text);
      return isSession(value) ? value : null;
    } catch {
      return null;
    }
  }

  #read(key) {
    let text = null;
    try {
      text = localStorage.getItem(key);
    } catch {
      return null;
    }
    return text === null ? null : this.#parse(text);
  }

  #write(key, session) {
    try {
      if (session) localStorage.setItem(key, JSON.stringify(session));
      else localStorage.removeItem(key);
    } catch {
      // Storage refused (a window that keeps nothing): the session lives in this tab only.
      this.#memoryOnly = true;
    }
    this.#memory = session;
  }

  #memoryOnly = false;
  #memory = null;

  #stored(key) {
    return this.#memoryOnly ? this.#memory : this.#read(key);
  }

  async #authRequest(path, { method = 'POST', body, token } = {}) {
    const { backendUrl, publishableKey } = await this.#place();
    const answer = await send(`${backendUrl}/auth/v1/${path}`, {
      method,
      headers: {
        apikey: publishableKey,
        Authorization: `Bearer ${token ?? publishableKey}`,
        'Content-Type': 'application/json',
        Accept: 'application/json',
      },
      body,
    });
    if (answer.status < 200 || answer.status >= 300) throw authFailure(answer);
    return answer.body;
  }

  // The stored session as it is, or null.
  async current() {
    return this.#stored((await this.#place()).key);
  }

  // The signed-in account's e-mail address, trimmed and lower case; null when unknown.
  async email() {
    const email = (await this.current())?.user?.email;
    return typeof email === 'string' && email.trim() !== '' ? email.trim().toLowerCase() : null;
  }

  async signInWithPassword(email, password) {
    const { key } = await this.#place();
    const answer = await this.#authRequest('token?grant_type=password', { body: { email, password } });
    if (!isObject(answer) || !isSession(sessionOf(answer)))
      throw new AuthError('The sign-in answer could not be read.', 500);
    this.#write(key, sessionOf(answer));
    this.#emit('SIGNED_IN');
  }

  // Asks for the password-recovery e-mail whose link returns to redirectTo.
  async recover(email, redirectTo) {
    await this.#authRequest(`recover?redirect_to=${encodeURIComponent(redirectTo)}`, { body: { email } });
  }

  // Keeps the session that an e-mailed link brought (its tokens as the link carried them).
  async takeFromLink({ accessToken, refreshToken, expiresAt, expiresIn }) {
    const { key } = await this.#place();
    const user = await this.#authRequest('user', { method: 'GET', token: accessToken });
    const session = sessionOf({ access_token: accessToken, refresh_token: refreshToken,
                                expires_at: expiresAt, expires_in: expiresIn }, user);
    if (!isSession(session)) throw new AuthError('Auth session missing!', 400, 'session_missing');
    this.#write(key, session);
    this.#emit('SIGNED_IN');
  }

  // A current access token, renewed first when it is about to expire (or, with `renew`, when it
  // is still the one given, which the backend called expired); null when signed out. A renewal
  // the auth refuses removes the session and is reported to every listener as "REFUSED".
  async accessToken({ renew = null } = {}) {
    const { key } = await this.#place();
    const due = (session) => session && (session.expires_at - renewalMarginSeconds <= nowSeconds() ||
                                          session.access_token === renew);
    const seen = this.#stored(key);
    if (!seen || !due(seen)) return seen?.access_token ?? null;
    const renewOnce = async () => {
      // Another tab may have renewed it meanwhile.
      const session = this.#stored(key);
      if (!session || !due(session)) return session?.access_token ?? null;
      let answer;
      try {
        answer = await this.#authRequest('token?grant_type=refresh_token',
                                         { body: { refresh_token: session.refresh_token } });
      } catch (error) {
        if (error instanceof AuthError && error.status >= 400 && error.status < 500) {
          this.#write(key, null);
          this.#emit('REFUSED');
        }
        throw error;
      }
      const renewed = sessionOf(answer);
      if (!isSession(renewed)) throw new AuthError('The renewed session could not be read.', 500);
      this.#write(key, renewed);
      this.#emit('TOKEN_REFRESHED');
      return renewed.access_token;
    };
    if (navigator.locks?.request) return navigator.locks.request(`lock:${key}`, renewOnce);
    return renewOnce();
  }

  async updatePassword(password) {
    const token = await this.accessToken();
    if (!token) throw new AuthError('Auth session missing!', 400, 'session_missing');
    await this.#authRequest('user', { method: 'PUT', token, body: { password } });
  }

  // Ends the session here and on the server. The session is gone from this device whatever the
  // server answers: a server that cannot be reached forgets it when it expires.
  async signOut() {
    const { key } = await this.#place();
    let token = null;
    try {
      token = await this.accessToken();
    } catch {
      // Refused or unreachable: there is nothing to end on the server from here.
    }
    this.#write(key, null);
    this.#emit('SIGNED_OUT');
    if (token) {
      await this.#authRequest('logout?scope=local', { token }).catch(() => {});
    }
  }
}
