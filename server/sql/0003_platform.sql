-- Platform settings and the outboxes that stand in for e-mail and SMS delivery.
create table velmora_private.platform_settings (
  key text primary key,
  value jsonb not null
);

insert into velmora_private.platform_settings (key, value) values
  ('site_url', '"http://localhost:3000"'),
  ('auth_autoconfirm', 'false'),
  ('auth_redirect_prefixes', '["io.supabase.velmora://login-callback/"]'),
  ('auth_failed_sign_ins_per_email', '5'),
  ('auth_failed_sign_ins_per_address', '30'),
  ('auth_failed_sign_in_window_minutes', '15'),
  ('storage_signing_secret', to_jsonb(encode(extensions.gen_random_bytes(32), 'hex')))
on conflict (key) do nothing;

create function velmora_private.setting(p_key text) returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$ select value from velmora_private.platform_settings where key = p_key $$;
revoke execute on function velmora_private.setting(text) from public;

create table velmora_private.email_outbox (
  id uuid primary key default gen_random_uuid(),
  created_at timestamptz not null default now(),
  kind text not null,
  to_email text not null,
  subject text not null,
  body_text text not null,
  action_link text,
  meta jsonb not null default '{}'
);
create index email_outbox_to_email_idx on velmora_private.email_outbox (to_email, created_at);

create table velmora_private.sms_outbox (
  id uuid primary key default gen_random_uuid(),
  created_at timestamptz not null default now(),
  school_id uuid,
  request_key uuid,
  kind text not null,
  to_phone text not null,
  student_id uuid,
  portal_access_id uuid,
  message text not null,
  encoding text not null check (encoding in ('GSM-7', 'UCS-2')),
  units integer not null,
  status text not null check (status in ('submitted', 'failed', 'duplicate')),
  error_code text,
  sender_id text not null
);
create index sms_outbox_school_idx on velmora_private.sms_outbox (school_id, created_at);

grant usage on schema velmora_private to service_role;
grant select on velmora_private.email_outbox, velmora_private.sms_outbox to service_role;
