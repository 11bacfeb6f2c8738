-- Signed addresses of a picture's rendition: the token names the rendition beside the object
-- ("width:312,height:368,resize:cover,quality:80"), so the address grants that rendition only and
-- cannot be changed once signed.
create function storage.sign_token(p_bucket text, p_name text, p_expires_in integer,
                                   p_transformations text) returns text
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_secret text := velmora_private.setting('storage_signing_secret') #>> '{}';
  v_head text := storage.b64url(convert_to('{"alg":"HS256","typ":"JWT"}', 'UTF8'));
  v_body text := storage.b64url(convert_to(jsonb_build_object(
      'url', p_bucket || '/' || p_name,
      'transformations', p_transformations,
      'iat', floor(extract(epoch from now()))::bigint,
      'exp', floor(extract(epoch from now()))::bigint + greatest(coalesce(p_expires_in, 60), 1))::text, 'UTF8'));
begin
  return v_head || '.' || v_body || '.'
         || storage.b64url(extensions.hmac(convert_to(v_head || '.' || v_body, 'UTF8'), convert_to(v_secret, 'UTF8'), 'sha256'));
end $$;

-- What a valid, unexpired token grants, {"url": "<bucket>/<path>", "transformations": ...}, else
-- null.
create function storage.verify_token_grant(p_token text) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_url text := storage.verify_token(p_token);
begin
  if v_url is null then
    return null;
  end if;
  return jsonb_build_object('url', v_url, 'transformations',
    convert_from(storage.b64url_decode(split_part(p_token, '.', 2)), 'UTF8')::jsonb ->> 'transformations');
exception when others then
  return null;
end $$;

revoke execute on function storage.sign_token(text, text, integer, text), storage.verify_token_grant(text) from public;
grant execute on function storage.sign_token(text, text, integer, text), storage.verify_token_grant(text) to service_role;
