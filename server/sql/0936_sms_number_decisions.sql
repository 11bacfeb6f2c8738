-- Guardian SMS permission is decided per number. Within a school, the latest decision recorded
-- for a number, a consent or a withdrawal through any learner reached on it (Guardian Contacts)
-- or a guardian portal account's SMS agreement, holds for every kind of guardian SMS until a later
-- one. A learner moved to another number takes nothing with it: the old number keeps its decision,
-- so a sibling's earlier consent there is not revived.

create table velmora_private.guardian_sms_number_decisions (
  school_id uuid not null references public.schools (id) on delete cascade,
  phone text not null,
  opted_in boolean not null,
  decided_at timestamptz not null,
  primary key (school_id, phone)
);

create function velmora_private.decide_sms_number(p_school uuid, p_phone text, p_opted_in boolean) returns void
language sql security definer set search_path = pg_catalog
as $$
  insert into velmora_private.guardian_sms_number_decisions (school_id, phone, opted_in, decided_at)
  select p_school, p_phone, p_opted_in, clock_timestamp() where p_phone is not null
  on conflict (school_id, phone) do update set opted_in = excluded.opted_in, decided_at = excluded.decided_at
$$;

-- A consent or withdrawal written on Guardian Contacts is a decision for the number it was given
-- for. A new number on the learner's record only resets opted_in, which decides nothing.
create function velmora_private.guardian_sms_consent_decided() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if new.withdrawn_at is not null and not new.opted_in then
    perform velmora_private.decide_sms_number(new.school_id, new.phone_at_consent, false);
  elsif new.opted_in then
    perform velmora_private.decide_sms_number(new.school_id, new.phone_at_consent, true);
  end if;
  return null;
end $$;
create trigger guardian_sms_consents_decided
  after insert or update of withdrawn_at, confirmed_at, phone_at_consent on velmora_private.guardian_sms_consents
  for each row execute function velmora_private.guardian_sms_consent_decided();

-- A guardian account that agrees to SMS consents for its number; one that stops agreeing, on the
-- same number, withdraws it. An account that changes its number decides nothing for the old one.
create function velmora_private.portal_access_sms_decided() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_phone text := velmora_private.sms_phone(new.phone);
  v_same_phone boolean := tg_op = 'UPDATE' and v_phone is not distinct from velmora_private.sms_phone(old.phone);
begin
  if new.role <> 'guardian' then
    return null;
  end if;
  if new.sms_opt_in and not (v_same_phone and old.sms_opt_in) then
    perform velmora_private.decide_sms_number(new.school_id, v_phone, true);
  elsif not new.sms_opt_in and v_same_phone and old.sms_opt_in then
    perform velmora_private.decide_sms_number(new.school_id, v_phone, false);
  end if;
  return null;
end $$;
create trigger portal_access_sms_decided after insert or update of phone, sms_opt_in on public.portal_access
  for each row execute function velmora_private.portal_access_sms_decided();

-- Decisions recorded before: each learner's row holds its latest one, for the number it was
-- given for; where rows of one number disagree, the later one holds and a tie withholds.
insert into velmora_private.guardian_sms_number_decisions (school_id, phone, opted_in, decided_at)
select distinct on (school_id, phone) school_id, phone, opted_in, decided_at
from (select school_id, phone_at_consent as phone, false as opted_in, withdrawn_at as decided_at
      from velmora_private.guardian_sms_consents
      where withdrawn_at is not null and not opted_in and phone_at_consent is not null
      union all
      select school_id, phone_at_consent, true, confirmed_at
      from velmora_private.guardian_sms_consents
      where withdrawn_at is null and confirmed_at is not null and phone_at_consent is not null) recorded
order by school_id, phone, decided_at desc, opted_in;

-- The numbers of the school whose latest decision is a withdrawal.
create or replace function velmora_private.sms_withdrawn_numbers(p_school uuid) returns setof text
language sql stable security definer set search_path = pg_catalog
as $$
  select phone from velmora_private.guardian_sms_number_decisions where school_id = p_school and not opted_in
$$;

-- A contact on a withdrawn number shows as withdrawn and without permission.
create or replace function velmora_private.sms_guardian_contacts(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_class record;
begin
  select * into v_class from velmora_private.sms_audience_class(p_school, p_body);
  if v_class.refusal is not null then
    return velmora_private.sms_refusal(v_class.refusal);
  end if;
  return jsonb_build_object('success', true, 'contacts', coalesce((
    select jsonb_agg(jsonb_build_object(
             'studentId', c.student_id, 'studentName', c.student_name, 'className', c.class_name,
             'guardianName', c.guardian_name, 'phone', c.phone, 'phoneValid', c.normalised_phone is not null,
             'optedIn', c.eligible, 'consentSource', c.consent_source)
             || case when c.withdrawn then '{"withdrawn": true}'::jsonb else '{}' end
           order by lower(c.student_name), c.student_id)
    from velmora_private.guardian_contacts(p_school, v_class.class_id) c), '[]'));
end $$;

revoke all on velmora_private.guardian_sms_number_decisions from public;
revoke all on function velmora_private.decide_sms_number(uuid, text, boolean),
  velmora_private.guardian_sms_consent_decided(), velmora_private.portal_access_sms_decided() from public;
