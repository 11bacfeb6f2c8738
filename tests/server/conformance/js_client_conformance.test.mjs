// Drives the gateway with the official JavaScript client of the protocol, unchanged: sign-up and
// sign-in, selects with an embedded row and filters, insert with representation, upsert, a remote
// procedure, an edge function, a storage upload with a signed address, and a picture's renditions
// by a signed address and by a download.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { randomUUID } from 'node:crypto';
import { crc32, deflateSync } from 'node:zlib';
import { createClient } from '@supabase/supabase-js';

function readSettings() {
  const dir = process.env.VELMORA_TEST_BACKEND_DIR;
  assert.ok(dir, 'VELMORA_TEST_BACKEND_DIR names the running test backend');
  const settings = {};
  for (const line of readFileSync(`${dir}/settings`, 'utf8').split('\n')) {
    const at = line.indexOf('=');
    if (at > 0) settings[line.slice(0, at)] = line.slice(at + 1);
  }
  return settings;
}

const settings = readSettings();

// A PNG picture of one colour.
function png(width, height) {
  const chunk = (type, data) => {
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 2, 0, 0, 0], 8);
  const row = Buffer.concat([Buffer.from([0]), Buffer.alloc(width * 3, 0x80)]);
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(Array(height).fill(row)))), chunk('IEND', Buffer.alloc(0))]);
}

// The width and height a PNG's header gives.
const pngSize = (bytes) => [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
const options = { auth: { persistSession: false, autoRefreshToken: false, detectSessionInUrl: false } };

function sql(statement, ...params) {
  const args = ['-X', '-tA', '-h', settings.VELMORA_PG_SOCKET_DIR, '-p', settings.VELMORA_PG_PORT,
    '-U', 'postgres', '-d', 'postgres'];
  params.forEach((value, i) => args.push('-v', `p${i + 1}=${value}`));
  return execFileSync('psql', args, { input: statement, encoding: 'utf8' }).trim();
}

test('the official client works against the gateway unchanged', async () => {
  const client = createClient(settings.VELMORA_BACKEND_URL, settings.VELMORA_PUBLISHABLE_KEY, options);
  const service = createClient(settings.VELMORA_BACKEND_URL, settings.VELMORA_SERVICE_KEY, options);
  const email = `conformance-${randomUUID()}@example.com`;
  const password = 'conformance-secret';

  const signUp = await client.auth.signUp({ email, password });
  assert.equal(signUp.error, null);
  assert.equal(signUp.data.session, null, 'the address must be confirmed first');
  const early = await client.auth.signInWithPassword({ email, password });
  assert.match(early.error.message, /Email not confirmed/);

  const link = sql("select action_link from velmora_private.email_outbox where to_email = :'p1' order by created_at desc limit 1", email);
  const confirmation = await fetch(link, { redirect: 'manual' });
  assert.equal(confirmation.status, 303);

  const signIn = await client.auth.signInWithPassword({ email, password });
  assert.equal(signIn.error, null);
  const userId = signIn.data.user.id;
  assert.equal((await client.auth.getUser()).data.user.email, email);

  const school = await service.from('sample_schools').insert({ name: 'Conformance School' }).select().single();
  assert.equal(school.error, null);
  const schoolId = school.data.id;
  assert.equal((await service.from('sample_members').insert({ user_id: userId, school_id: schoolId })).error, null);

  const inserted = await client.from('sample_classes')
    .insert({ school_id: schoolId, name: 'Basic 1', level: 1 }).select('id, name, level').single();
  assert.equal(inserted.error, null);
  assert.deepEqual({ name: inserted.data.name, level: inserted.data.level }, { name: 'Basic 1', level: 1 });

  const upserted = await client.from('sample_classes')
    .upsert({ school_id: schoolId, name: 'Basic 1', level: 4 }, { onConflict: 'school_id,name' }).select('name, level');
  assert.equal(upserted.error, null);
  assert.deepEqual(upserted.data, [{ name: 'Basic 1', level: 4 }]);

  const students = await client.from('sample_students').insert([
    { school_id: schoolId, class_id: inserted.data.id, full_name: 'Ama Mensah', fee: 12.5 },
    { school_id: schoolId, full_name: 'Kofi, "Jr"' },
  ]).select('full_name');
  assert.equal(students.error, null);
  assert.equal(students.data.length, 2);

  const read = await client.from('sample_students')
    .select('full_name, fee, sample_classes(name, level)', { count: 'exact' })
    .eq('school_id', schoolId).in('full_name', ['Ama Mensah', 'Kofi, "Jr"']).order('full_name', { ascending: true });
  assert.equal(read.error, null);
  assert.equal(read.count, 2);
  assert.deepEqual(read.data, [
    { full_name: 'Ama Mensah', fee: 12.5, sample_classes: { name: 'Basic 1', level: 4 } },
    { full_name: 'Kofi, "Jr"', fee: null, sample_classes: null },
  ]);

  const filtered = await client.from('sample_classes').select('name, sample_students!inner(full_name)')
    .eq('school_id', schoolId).ilike('sample_students.full_name', 'ama%').maybeSingle();
  assert.equal(filtered.error, null);
  assert.deepEqual(filtered.data, { name: 'Basic 1', sample_students: [{ full_name: 'Ama Mensah' }] });

  const missing = await client.from('sample_classes').select('name').eq('name', 'Nobody').single();
  assert.equal(missing.error.code, 'PGRST116');

  const sum = await client.rpc('sample_add', { p_a: 2, p_b: 3 });
  assert.equal(sum.error, null);
  assert.equal(sum.data, 5);
  const refused = await client.rpc('sample_refuse', { p_message: 'SBA: The register changed.' });
  assert.equal(refused.error.message, 'SBA: The register changed.');

  const echoed = await client.functions.invoke('sample-echo', { body: { action: 'list' } });
  assert.equal(echoed.error, null);
  assert.deepEqual(echoed.data, { success: true, body: { action: 'list' }, uid: userId, role: 'authenticated' });

  const bytes = Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3]);
  const path = `${schoolId}/${userId}/${Date.now()}.png`;
  const uploaded = await client.storage.from('sample-files').upload(path, bytes, { contentType: 'image/png', cacheControl: '3600', upsert: true });
  assert.equal(uploaded.error, null);
  assert.equal(uploaded.data.path, path);
  const signed = await client.storage.from('sample-files').createSignedUrl(path, 3600);
  assert.equal(signed.error, null);
  const download = await fetch(signed.data.signedUrl);
  assert.equal(download.status, 200);
  assert.deepEqual(Buffer.from(await download.arrayBuffer()), bytes);

  const picturePath = `${schoolId}/${userId}/${Date.now()}-picture.png`;
  const picture = await client.storage.from('sample-files').upload(picturePath, png(40, 60), { contentType: 'image/png' });
  assert.equal(picture.error, null);
  const small = await client.storage.from('sample-files').createSignedUrl(picturePath, 3600, {
    transform: { width: 20, height: 20, resize: 'cover', format: 'origin' },
  });
  assert.equal(small.error, null);
  assert.match(small.data.signedUrl, /\/storage\/v1\/render\/image\/sign\/sample-files\//);
  const rendered = await fetch(small.data.signedUrl);
  assert.equal(rendered.headers.get('content-type'), 'image/png');
  assert.deepEqual(pngSize(Buffer.from(await rendered.arrayBuffer())), [20, 20]);
  const narrow = await client.storage.from('sample-files').download(picturePath, { transform: { width: 10, format: 'origin' } });
  assert.equal(narrow.error, null);
  assert.deepEqual(pngSize(Buffer.from(await narrow.data.arrayBuffer())), [10, 15]);

  assert.equal((await client.auth.signOut({ scope: 'local' })).error, null);
});
