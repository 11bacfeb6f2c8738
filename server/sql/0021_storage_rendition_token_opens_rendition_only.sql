-- A token signed for a rendition opens that rendition only: the object's own address refuses it,
-- as it would a token for another object. Both readers of tokens take their claims from one
-- check of signature and expiry.

-- The claims of a valid, unexpired token, else null.
create function storage.token_claims(p_token text) returns jsonb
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
  return v_claims;
exception when others then
  return null;
end $$;

revoke execute on function storage.token_claims(text) from public;

-- The "<bucket>/<path>" whose bytes a valid, unexpired token grants, else null: a rendition's
-- token grants no bytes of its object.
create or replace function storage.verify_token(p_token text) returns text
language sql stable security definer set search_path = pg_catalog
as $$
  select c ->> 'url' from storage.token_claims(p_token) c where c ->> 'transformations' is null
$$;

-- What a valid, unexpired token grants, {"url": "<bucket>/<path>", "transformations": ...}, else
-- null.
create or replace function storage.verify_token_grant(p_token text) returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  select jsonb_build_object('url', c ->> 'url', 'transformations', c ->> 'transformations')
  from storage.token_claims(p_token) c where c ->> 'url' is not null
$$;
