-- The request's JWT claims, as the gateway sets them per transaction.
create schema if not exists auth;
grant usage on schema auth to anon, authenticated, service_role;

create function auth.jwt() returns jsonb
language sql stable
as $$
  select coalesce(nullif(current_setting('request.jwt.claims', true), ''), '{}')::jsonb
$$;

-- The gateway also sets request.jwt.claim.sub, which saves parsing the claims for every row a
-- policy checks; sessions that set only the claims (SQL tests) fall back to them.
create function auth.uid() returns uuid
language sql stable
as $$
  select case when s.sub ~* '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}$' then s.sub::uuid end
  from (select coalesce(nullif(current_setting('request.jwt.claim.sub', true), ''),
                        auth.jwt() ->> 'sub') as sub) s
$$;

create function auth.role() returns text
language sql stable
as $$ select auth.jwt() ->> 'role' $$;

create function auth.email() returns text
language sql stable
as $$ select auth.jwt() ->> 'email' $$;

grant execute on function auth.jwt(), auth.uid(), auth.role(), auth.email()
  to anon, authenticated, service_role;
