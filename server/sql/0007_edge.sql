-- Edge functions: /functions/v1/<name> calls edge.<name, dashes as underscores>(body, claims)
-- as the caller's role and answers with the returned status and body.
create schema if not exists edge;
grant usage on schema edge to anon, authenticated, service_role;

create type edge.reply as (status integer, body jsonb);

alter default privileges in schema edge revoke execute on functions from public;
alter default privileges in schema edge grant execute on functions to anon, authenticated, service_role;
