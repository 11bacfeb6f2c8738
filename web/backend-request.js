// Requests to the backend and the kinds of failure they end in: the auth service's refusals, the
// database's (REST and remote procedures), the edge functions', a connection that failed or took
// too long, and sentences of our own. Each failure keeps what the backend said, never the request:
// no token ever reaches a message.

const requestTimeoutMs = 30000;

// A sentence written for the user by this page or by one of our own procedures: shown as it is.
export class FormatError extends Error {}

export class AuthError extends Error {
  constructor(message, status, code = '') {
    super(message);
    this.status = status;
    this.code = code;
  }
}

export class DatabaseError extends Error {
  constructor(message, code = '', details = null, hint = null) {
    super(message);
    this.code = code;
    this.details = details;
    this.hint = hint;
  }
}

export class FunctionError extends Error {
  constructor(status, details) {
    super(typeof details === 'string' ? details : JSON.stringify(details));
    this.status = status;
    this.details = details;
  }
}

export class NetworkError extends Error {}
export class TimeoutError extends Error {}

// Ends a request that has had no answer for that long (also where the browser has no
// AbortSignal.timeout).
function timeoutSignal(milliseconds) {
  if (typeof AbortSignal.timeout === 'function') return AbortSignal.timeout(milliseconds);
  const controller = new AbortController();
  setTimeout(() => controller.abort(new DOMException('timed out', 'TimeoutError')), milliseconds);
  return controller.signal;
}

function parsed(text) {
  if (text === '') return null;
  try {
    return JSON.parse(text);
  } catch {
    return text;
  }
}

// Sends the request and answers { status, body } with the body read as JSON (text when it is not
// JSON, null when empty). Only a request that got no answer fails here.
export async function send(url, { method = 'GET', headers = {}, body } = {}) {
  let response;
  try {
    response = await fetch(url, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      cache: 'no-store',
      credentials: 'omit',
      redirect: 'error',
      signal: timeoutSignal(requestTimeoutMs),
    });
    return { status: response.status, body: parsed(await response.text()) };
  } catch (error) {
    if (error?.name === 'TimeoutError' || error?.name === 'AbortError')
      throw new TimeoutError('The request timed out.');
    throw new NetworkError('The network connection failed.');
  }
}

function isObject(value) {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

// The auth service's refusal as its message, status and code.
export function authFailure({ status, body }) {
  const reply = isObject(body) ? body : {};
  const message = [reply.msg, reply.message, reply.error_description, reply.error]
    .find((text) => typeof text === 'string' && text !== '') ?? `Auth request failed (${status})`;
  return new AuthError(message, status, typeof reply.error_code === 'string' ? reply.error_code : '');
}

// The database's refusal (REST, remote procedures, storage) as its message, code, details and hint.
export function databaseFailure({ status, body }) {
  const reply = isObject(body) ? body : {};
  const text = (value) => (typeof value === 'string' ? value : null);
  return new DatabaseError(text(reply.message) ?? text(reply.error) ?? `Request failed (${status})`,
                           text(reply.code) ?? String(status), reply.details ?? null,
                           text(reply.hint));
}
