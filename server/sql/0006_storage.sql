-- Buckets and object metadata; the gateway keeps the bytes in content-addressed files.
-- Policies on storage.objects (added with the tables they refer to) decide who reads and writes.
create schema if not exists storage;
grant usage on schema storage to anon, authenticated, service_role;

create table storage.buckets (
  id text primary key,
  public boolean not null default false,
  file_size_limit integer not null default 2097152,
  allowed_mime_types jsonb,
  created_at timestamptz not null default now()
);

create table storage.objects (
  id uuid primary key default gen_random_uuid(),
  bucket_id text not null references storage.buckets (id),
  name text not null,
  owner uuid default auth.uid(),
  content_type text not null,
  cache_control text,
  size integer not null,
  content_sha256 text not null,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (bucket_id, name)
);
alter table storage.objects enable row level security;

grant select on storage.buckets to anon, authenticated, service_role;
grant select, insert, update, delete on storage.objects to anon, authenticated, service_role;

create function storage.foldername(p_name text) returns text[]
language sql immutable
as $$ select (string_to_array(p_name, '/'))[1:array_length(string_to_array(p_name, '/'), 1) - 1] $$;

create function storage.filename(p_name text) returns text
language sql immutable
as $$ select (string_to_array(p_name, '/'))[array_length(string_to_array(p_name, '/'), 1)] $$;

create function storage.b64url(p_bytes bytea) returns text
language sql immutable
as $$ select translate(encode(p_bytes, 'base64'), E'+/=\n', '-_') $$;

create function storage.b64url_decode(p_text text) returns bytea
language sql immutable
as $$
  select decode(translate(p_text, '-_', '+/') || repeat('=', (4 - length(p_text) % 4) % 4), 'base64')
$$;

-- Signed download tokens: HS256 over {"url": "<bucket>/<path>", "exp": ...} with the platform's
-- storage signing secret, so SQL and the gateway agree.
create function storage.sign_token(p_bucket text, p_name text, p_expires_in integer) returns text
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_secret text := velmora_private.setting('storage_signing_secret') #>> '{}';
  v_head text := storage.b64url(convert_to('{"alg":"HS256","typ":"JWT"}', 'UTF8'));
  v_body text := storage.b64url(convert_to(jsonb_build_object(
      'url', p_bucket || '/' || p_name,
      'iat', floor(extract(epoch from now()))::bigint,
      'exp', floor(extract(epoch from now()))::bigint + greatest(coalesce(p_expires_in, 60), 1))::text, 'UTF8'));
begin
  return v_head || '.' || v_body || '.'
         || storage.b64url(extensions.hmac(convert_to(v_head || '.' || v_body, 'UTF8'), convert_to(v_secret, 'UTF8'), 'sha256'));
end $$;

-- The "<bucket>/<path>" a valid, unexpired token grants, else null.
create function storage.verify_token(p_token text) returns text
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_secret text := velmora_private.setting('storage_signing_secret') #>> '{}';
  v_parts text[] := string_to_array(coalesce(p_token, ''), '.');
  v_claims jsonb;
begin
  if array_length(v_parts, 1) <> 3 or v_parts[3] <> storage.b64url(extensions.hmac(
       convert_to(v_parts[1] || '.' || v_parts[2], 'UTF8'), convert_to(v_secret, 'UTF8'), 'sha256')) then
    return null;
  end if;
  v_claims := convert_from(storage.b64url_decode(v_parts[2]), 'UTF8')::jsonb;
  if (v_claims ->> 'exp')::bigint < extract(epoch from now()) then
    return null;
  end if;
  return v_claims ->> 'url';
exception when others then
  return null;
end $$;

revoke execute on function storage.sign_token(text, text, integer), storage.verify_token(text) from public;
grant execute on function storage.sign_token(text, text, integer), storage.verify_token(text) to service_role;

insert into storage.buckets (id, public, file_size_limit, allowed_mime_types) values
  ('school-logos', true, 2097152, '["image/png","image/jpeg","image/webp"]'),
  ('student-photos', false, 2097152, '["image/png","image/jpeg","image/webp"]'),
  ('admission-photos', false, 2097152, '["image/png","image/jpeg","image/webp"]')
on conflict (id) do nothing;
