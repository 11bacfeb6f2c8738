// The running test backend (VELMORA_TEST_BACKEND_DIR): its settings, SQL as the database's owner,
// staff accounts with their tokens, and remote procedures called as they are.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { createHmac, randomUUID } from 'node:crypto';
import { existsSync, readdirSync, readFileSync } from 'node:fs';

function readSettings() {
  const dir = process.env.VELMORA_TEST_BACKEND_DIR;
  assert.ok(dir, 'VELMORA_TEST_BACKEND_DIR names the running test backend');
  const settings = {};
  for (const line of readFileSync(`${dir}/settings`, 'utf8').split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) settings[line.slice(0, at)] = line.slice(at + 1).replace(/^'(.*)'$/, '$1');
  }
  return settings;
}

export const settings = readSettings();
export const backendUrl = settings.VELMORA_BACKEND_URL;

// A request of the tests' own to the backend. A request that gets no answer at all fails saying how
// the connection ended and where the gateway's log is (tools/test keeps it when the run fails).
// Each goes on a connection of its own: the tests' SQL holds this process while it runs (a school's
// set-up, on a busy machine, for longer than the gateway keeps an idle connection), and a kept-alive
// connection, left unretired meanwhile, would carry the next request into the gateway's close.
export async function backendFetch(address, init) {
  const headers = new Headers(init?.headers);
  headers.set('Connection', 'close');
  try {
    return await fetch(address, { ...init, headers });
  } catch (error) {
    const cause = error.cause ? ` (${[error.cause.code, error.cause.message].filter(Boolean).join(': ')})` : '';
    throw new Error(`${init?.method ?? 'GET'} ${address}: no answer from the backend: ${error.message}` +
                    `${cause}; the gateway's log: ${process.env.VELMORA_TEST_BACKEND_DIR}/gateway.log`,
                    { cause: error });
  }
}

// The address of one of the website's own files (a style, a module, a font): the page names the
// folder they are served from, which is named after their content.
let siteFolder = null;
export async function siteFile(name) {
  siteFolder ??= backendFetch(`${backendUrl}/`).then((response) => response.text()).then((page) => {
    const found = /src="(v\/[0-9a-f]+\/)site\.js"/.exec(page);
    assert.ok(found, 'the page names the folder of its files');
    return `${backendUrl}/${found[1]}`;
  });
  return `${await siteFolder}${name}`;
}

// The psql of the newest PostgreSQL installed, the one tools/backend runs the database with. The
// psql on the path is a wrapper script that picks a version first, which on a busy machine takes
// longer than the statement: a school set up for a test runs some thirty of them.
function findPsql() {
  const root = '/usr/lib/postgresql';
  const versions = existsSync(root)
    ? readdirSync(root).filter((version) => existsSync(`${root}/${version}/bin/psql`))
      .sort((a, b) => a.localeCompare(b, 'en', { numeric: true }))
    : [];
  return versions.length > 0 ? `${root}/${versions.at(-1)}/bin/psql` : 'psql';
}
const psql = findPsql();

// Runs a statement with :'p1', :'p2', ... bound to the values; answers what it printed, trimmed.
export function sql(statement, ...values) {
  const args = ['-X', '-q', '-tA', '-v', 'ON_ERROR_STOP=1', '-h', settings.VELMORA_PG_SOCKET_DIR,
    '-p', settings.VELMORA_PG_PORT, '-U', 'postgres', '-d', 'postgres'];
  values.forEach((value, i) => args.push('-v', `p${i + 1}=${value}`));
  return execFileSync(psql, args, { input: statement, encoding: 'utf8' }).trim();
}

function base64Url(text) {
  return Buffer.from(text).toString('base64url');
}

// An access token for the account, signed as the backend signs its own, of a new session of the
// account (the backend refuses a token whose session has ended).
function accessTokenFor(userId, email) {
  const now = Math.floor(Date.now() / 1000);
  const sessionId = sql(`insert into auth.sessions (user_id) values (:'p1'::uuid) returning id`, userId)
    .split('\n')[0];
  const input = `${base64Url(JSON.stringify({ alg: 'HS256', typ: 'JWT' }))}.${base64Url(JSON.stringify({
    aud: 'authenticated', exp: now + 3600, iat: now, sub: userId, email, role: 'authenticated',
    session_id: sessionId,
  }))}`;
  const signature = createHmac('sha256', settings.VELMORA_JWT_SECRET).update(input).digest('base64url');
  return `${input}.${signature}`;
}

// A staff account of the school with the role; answers its access token.
export function staffToken(schoolId, role, fullName) {
  const email = `web-${role}-${randomUUID()}@example.com`;
  const userId = sql(`insert into auth.users (email, encrypted_password, email_confirmed_at)
                      values (:'p1', extensions.crypt('not-used', extensions.gen_salt('bf', 4)), now())
                      returning id`, email).split('\n')[0];
  sql(`insert into auth.identities (user_id, provider, provider_id) values (:'p1'::uuid, 'email', :'p1');
       insert into public.school_users (id, school_id, role, full_name) values (:'p1'::uuid, :'p2'::uuid, :'p3', :'p4');
       insert into public.staff_profiles (staff_user_id, school_id) values (:'p1'::uuid, :'p2'::uuid);`,
      userId, schoolId, role, fullName);
  return accessTokenFor(userId, email);
}

// A remote procedure called with the publishable key and, when given, a staff token.
export async function rpc(name, body, token = settings.VELMORA_PUBLISHABLE_KEY) {
  const response = await backendFetch(`${backendUrl}/rest/v1/rpc/${name}`, {
    method: 'POST',
    headers: {
      apikey: settings.VELMORA_PUBLISHABLE_KEY,
      Authorization: `Bearer ${token}`,
      'Content-Type': 'application/json',
    },
    body: JSON.stringify(body),
  });
  const text = await response.text();
  assert.ok(response.ok, `${name}: ${response.status} ${text}`);
  return text === '' ? null : JSON.parse(text);
}
