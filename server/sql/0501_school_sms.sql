-- Edge function send-school-sms and the results notice it sends to guardians. The function checks
-- the caller, looks the body's kind up in a table of kinds and hands the request to that kind's
-- handler; sending kinds also get the request-key idempotency, the confirmation flag and the
-- sender approval here, so a new kind is a handler function and one row of velmora_private.sms_kinds.
-- Nothing leaves the machine: every message is a row of velmora_private.sms_outbox.

insert into velmora_private.platform_settings (key, value) values
  ('sms_sender_id', '"VELMORA"'), ('sms_sender_approved', 'true'), ('sms_batch_limit', '100')
on conflict (key) do nothing;

-- The learners a portal account is linked to.
create table public.portal_access_students (
  portal_access_id uuid not null references public.portal_access (id) on delete cascade,
  student_id uuid not null references public.students (id) on delete cascade,
  relationship text not null default '',
  is_primary boolean not null default false,
  created_at timestamptz not null default now(),
  primary key (portal_access_id, student_id)
);
create index portal_access_students_student_idx on public.portal_access_students (student_id);

alter table public.portal_access_students enable row level security;
create policy portal_access_students_read on public.portal_access_students for select to authenticated
  using (portal_access_id in (select a.id from public.portal_access a
                              where a.school_id = (select velmora_private.admin_school())));
grant select on public.portal_access_students to authenticated;

-- The first reply of every sending request, returned unchanged when its key comes again.
create table velmora_private.sms_requests (
  request_key uuid primary key,
  school_id uuid not null references public.schools (id) on delete cascade,
  kind text not null,
  created_by uuid,
  created_at timestamptz not null default now(),
  reply jsonb
);

-- One results notice per period and number: a number is told once about a period's results.
create table velmora_private.results_sms_notices (
  assessment_period_id uuid not null references public.assessment_periods (id) on delete cascade,
  phone text not null,
  portal_access_id uuid,
  status text not null check (status in ('reserved', 'sent', 'failed')),
  request_key uuid,
  created_at timestamptz not null default now(),
  unique (assessment_period_id, phone)
);

-- The number in +233 form when it is a valid Ghana mobile number; null otherwise.
create function velmora_private.sms_phone(p_phone text) returns text
language sql immutable
as $$
  select case when v ~ '^\+233[235][0-9]{8}$' then v end
  from (select case when d ~ '^\+' then d
                    when d ~ '^00' then '+' || substr(d, 3)
                    when d ~ '^233' then '+' || d
                    when d ~ '^0' then '+233' || substr(d, 2)
                    else d end as v
        from (select regexp_replace(coalesce(p_phone, ''), '[[:space:]().-]', '', 'g') as d) digits) normalised
$$;

-- Encoding and units of one message: GSM-7 when every character is in the GSM 03.38 alphabet (the
-- extension characters take two septets; 160 septets in one unit, 153 per unit beyond), else
-- UCS-2 (70 code units in one unit, 67 per unit beyond).
create function velmora_private.sms_shape(p_message text, out encoding text, out units integer)
language sql immutable
as $$
  with chars as (
    select c,
           case when strpos('@£$¥èéùìòÇ' || chr(10) || 'Øø' || chr(13) || 'ÅåΔ_ΦΓΛΩΠΨΣΘΞÆæßÉ !"#¤%&''()*+,-./'
                            || '0123456789:;<=>?¡ABCDEFGHIJKLMNOPQRSTUVWXYZÄÖÑÜ§¿abcdefghijklmnopqrstuvwxyzäöñüà',
                            c) > 0 then 1
                when strpos(chr(12) || '^{}\[~]|€', c) > 0 then 2 end as septets,
           case when ascii(c) > 65535 then 2 else 1 end as code_units
    from regexp_split_to_table(coalesce(p_message, ''), '') c
  ), sizes as (
    select bool_and(septets is not null) as gsm, coalesce(sum(septets), 0) as septets,
           coalesce(sum(code_units), 0) as code_units
    from chars
  )
  select case when gsm is not false then 'GSM-7' else 'UCS-2' end,
         case when gsm is not false
              then case when septets <= 160 then 1 else ceil(septets / 153.0)::integer end
              else case when code_units <= 70 then 1 else ceil(code_units / 67.0)::integer end end
  from sizes
$$;

-- Guardian portal accounts of the school that may receive SMS: active, a valid number, opted in,
-- with the learners they are linked to (one row per link).
create function velmora_private.sms_portal_guardians(p_school uuid)
returns table (portal_access_id uuid, phone text, student_id uuid)
language sql stable security definer set search_path = pg_catalog
as $$
  select a.id, velmora_private.sms_phone(a.phone), l.student_id
  from public.portal_access a
  join public.portal_access_students l on l.portal_access_id = a.id
  join public.students s on s.id = l.student_id and s.school_id = p_school
  where a.school_id = p_school and a.role = 'guardian' and a.status = 'active' and a.sms_opt_in
    and velmora_private.sms_phone(a.phone) is not null
$$;

create function velmora_private.sms_refusal(p_error text) returns jsonb
language sql immutable
as $$ select jsonb_build_object('success', false, 'error', p_error) $$;

create function velmora_private.sms_batch_limit() returns integer
language sql stable security definer set search_path = pg_catalog
as $$ select coalesce((velmora_private.setting('sms_batch_limit') #>> '{}')::integer, 100) $$;

-- Writes one submitted message to the outbox and returns its id.
create function velmora_private.sms_submit(p_school uuid, p_request_key uuid, p_kind text, p_phone text,
                                           p_student uuid, p_portal_access uuid, p_message text)
returns uuid
language sql security definer set search_path = pg_catalog
as $$
  insert into velmora_private.sms_outbox (school_id, request_key, kind, to_phone, student_id, portal_access_id,
                                          message, encoding, units, status, sender_id)
  select p_school, p_request_key, p_kind, p_phone, p_student, p_portal_access, p_message, shape.encoding,
         shape.units, 'submitted', coalesce(velmora_private.setting('sms_sender_id') #>> '{}', 'VELMORA')
  from velmora_private.sms_shape(p_message) shape
  returning id
$$;

-- Kinds of send-school-sms. A handler is called as handler(school, body, request key) and returns
-- the reply body. Kinds that send get a request key (idempotency), the sender approval check and,
-- when they confirm, the confirmation flag before their handler runs; a handler refuses before it
-- writes anything, and only a successful reply is kept for its key.
create table velmora_private.sms_kinds (
  kind text primary key,
  handler regproc not null,
  sends boolean not null,
  confirms boolean not null
);

-- Results notice.

create function velmora_private.results_sms_message(p_school uuid) returns text
language sql stable security definer set search_path = pg_catalog
as $$
  select name || ': new results are ready in the Velmora parent portal. Sign in to view them.'
  from public.schools where id = p_school
$$;

-- The approved period of the school named by the body, or null.
create function velmora_private.results_sms_period(p_school uuid, p_body jsonb) returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select id from public.assessment_periods
  where school_id = p_school and status = 'approved'
    and id::text = lower(case when coalesce(p_body ->> 'periodId', '') ~* '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}$'
                              then p_body ->> 'periodId' end)
$$;

-- Guardians to tell about a period's results, one row per guardian account and number: linked to a
-- learner with a result in the period and not yet told (no notice for the number).
create function velmora_private.results_sms_recipients(p_school uuid, p_period uuid)
returns table (portal_access_id uuid, phone text, student_id uuid)
language sql stable security definer set search_path = pg_catalog
as $$
  select distinct on (g.portal_access_id) g.portal_access_id, g.phone, g.student_id
  from velmora_private.sms_portal_guardians(p_school) g
  join public.result_records r on r.assessment_period_id = p_period and r.student_id = g.student_id
  where not exists (select from velmora_private.results_sms_notices n
                    where n.assessment_period_id = p_period and n.phone = g.phone)
  order by g.portal_access_id, g.student_id
$$;

create function velmora_private.sms_results_preview(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_period uuid := velmora_private.results_sms_period(p_school, p_body);
  v_eligible integer;
begin
  if v_period is null then
    return velmora_private.sms_refusal('Results SMS is available only for approved results.');
  end if;
  select count(distinct phone) into v_eligible from velmora_private.results_sms_recipients(p_school, v_period);
  return jsonb_build_object(
    'success', true, 'preview', true, 'eligible', v_eligible,
    'alreadyNotified', (select count(*) from velmora_private.results_sms_notices
                        where assessment_period_id = v_period and status in ('reserved', 'sent')),
    'estimatedSmsUnits', v_eligible * (select units from velmora_private.sms_shape(
                                         velmora_private.results_sms_message(p_school))),
    'senderIdApproved', coalesce(velmora_private.setting('sms_sender_approved') = 'true', false),
    'withinBatchLimit', v_eligible <= velmora_private.sms_batch_limit());
end $$;

create function velmora_private.sms_results_send(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_period uuid := velmora_private.results_sms_period(p_school, p_body);
  v_message text := velmora_private.results_sms_message(p_school);
  v_numbers integer;
  v_accounts integer;
  v_submitted integer;
begin
  if v_period is null then
    return velmora_private.sms_refusal('Results SMS is available only for approved results.');
  end if;
  select count(distinct phone), count(*) into v_numbers, v_accounts
  from velmora_private.results_sms_recipients(p_school, v_period);
  if v_numbers > velmora_private.sms_batch_limit() then
    return velmora_private.sms_refusal(format('Results SMS can reach at most %s numbers at a time.',
                                              velmora_private.sms_batch_limit()));
  end if;
  -- A number shared by several accounts, or told by a send running at the same time, is skipped.
  with batch as materialized (
    select * from velmora_private.results_sms_recipients(p_school, v_period)
  ), reserved as (
    insert into velmora_private.results_sms_notices (assessment_period_id, phone, portal_access_id, status,
                                                     request_key)
    select distinct on (phone) v_period, phone, portal_access_id, 'sent', p_request_key
    from batch order by phone, portal_access_id
    on conflict (assessment_period_id, phone) do nothing
    returning phone, portal_access_id)
  select count(velmora_private.sms_submit(p_school, p_request_key, 'results', r.phone, b.student_id,
                                          r.portal_access_id, v_message))
    into v_submitted
  from reserved r join batch b on b.portal_access_id = r.portal_access_id;
  return jsonb_build_object('success', true, 'submitted', v_submitted, 'failed', 0,
                            'duplicates', v_accounts - v_submitted);
end $$;

insert into velmora_private.sms_kinds (kind, handler, sends, confirms) values
  ('results_preview', 'velmora_private.sms_results_preview', false, false),
  ('results_send', 'velmora_private.sms_results_send', true, true);

create function edge.send_school_sms(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_kind velmora_private.sms_kinds;
  v_school uuid;
  v_key uuid;
  v_stored velmora_private.sms_requests;
  v_reply jsonb;
begin
  if auth.uid() is null then
    return row(401, jsonb_build_object('success', false, 'error', 'Please sign in.'))::edge.reply;
  end if;
  select * into v_kind from velmora_private.sms_kinds
  where kind = case when jsonb_typeof(p_body) = 'object' then p_body ->> 'kind' end;
  if not found then
    return row(200, velmora_private.sms_refusal('This SMS request is not supported.'))::edge.reply;
  end if;
  if velmora_private.is_inactive_staff() then
    return row(200, velmora_private.sms_refusal(
      'This staff account is inactive. Ask your school administrator to reactivate it.'))::edge.reply;
  end if;
  v_school := velmora_private.admin_school();
  if v_school is null then
    return row(200, velmora_private.sms_refusal('Only a school administrator can send school SMS.'))::edge.reply;
  end if;
  if not velmora_private.school_writable(v_school) then
    return row(200, velmora_private.sms_refusal(
      'This school workspace is suspended. Changes are not allowed.'))::edge.reply;
  end if;

  if v_kind.sends then
    if coalesce(p_body ->> 'requestKey', '') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$' then
      return row(200, velmora_private.sms_refusal('Send the SMS again: its request key is missing.'))::edge.reply;
    end if;
    v_key := (p_body ->> 'requestKey')::uuid;
    -- Claiming the key makes a second request with it wait for the first and then answer its reply.
    insert into velmora_private.sms_requests (request_key, school_id, kind, created_by)
    values (v_key, v_school, v_kind.kind, auth.uid())
    on conflict (request_key) do nothing;
    if not found then
      select * into v_stored from velmora_private.sms_requests where request_key = v_key;
      if v_stored.school_id = v_school and v_stored.kind = v_kind.kind and v_stored.reply is not null then
        return row(200, v_stored.reply)::edge.reply;
      end if;
      return row(200, velmora_private.sms_refusal('This SMS request key was already used.'))::edge.reply;
    end if;
    if v_kind.confirms and (p_body -> 'confirmed') is distinct from 'true' then
      v_reply := velmora_private.sms_refusal('Confirm the SMS charges before sending.');
    elsif velmora_private.setting('sms_sender_approved') is distinct from 'true' then
      v_reply := velmora_private.sms_refusal('SMS sender ID approval is pending. Preview only.');
    end if;
  end if;

  if v_reply is null then
    execute format('select %s($1, $2, $3)', v_kind.handler) into v_reply using v_school, p_body, v_key;
  end if;
  if v_key is not null then
    if v_reply ->> 'success' = 'true' then
      update velmora_private.sms_requests set reply = v_reply where request_key = v_key;
    else
      delete from velmora_private.sms_requests where request_key = v_key;
    end if;
  end if;
  return row(200, v_reply)::edge.reply;
end $$;

revoke all on all functions in schema velmora_private from public;
revoke all on velmora_private.sms_requests, velmora_private.results_sms_notices, velmora_private.sms_kinds
  from public;
revoke all on function edge.send_school_sms(jsonb, jsonb) from public;
grant execute on function edge.send_school_sms(jsonb, jsonb) to anon, authenticated;
