-- Guardian SMS permission has one ledger: the decisions recorded for each number of a school
-- (guardian_sms_number_decisions), whatever road made them: permission recorded or withdrawn on a
-- Guardian Contacts row holding the number (one learner or many at once), or a guardian portal
-- account's SMS agreement. Every reader asks velmora_private.sms_number_decision: each Guardian
-- Contacts row holding the number shows its decision with the decision's source, and every kind
-- that sends, with its preview, follows it.
--
-- A holder of a number (a learner's guardian contact, a guardian portal account) whose number was
-- changed counts only the decisions made since the change, so a learner moved to a number, or back
-- to an old one, has no permission there until one is recorded after the move. A withdrawal always
-- counts. A change of a learner's number records no decision; an account that keeps its agreement
-- while its number changes records permission only for a number nobody has withdrawn (below).

alter table velmora_private.guardian_sms_number_decisions add column source text;

-- When the number a learner's guardian or a portal account is reached on last changed.
create table velmora_private.guardian_number_changes (
  student_id uuid unique references public.students (id) on delete cascade,
  portal_access_id uuid unique references public.portal_access (id) on delete cascade,
  changed_at timestamptz not null,
  check (num_nonnulls(student_id, portal_access_id) = 1)
);

-- The decision that holds for a number of the school, as reached through a holder whose number
-- last changed at p_changed_at (null: never): its latest decision when that is a withdrawal, or a
-- permission recorded since the change; no row when none holds. Plain SQL without settings, so
-- that the planner joins it into each reader's query.
create function velmora_private.sms_number_decision(p_school uuid, p_phone text, p_changed_at timestamptz)
returns table (permitted boolean, withdrawn boolean, source text, decided_at timestamptz)
language sql stable
as $$
  select d.opted_in, not d.opted_in, d.source, d.decided_at
  from velmora_private.guardian_sms_number_decisions d
  where d.school_id = p_school and d.phone = p_phone
    and (not d.opted_in or p_changed_at is null or d.decided_at >= p_changed_at)
$$;

create function velmora_private.decide_sms_number(p_school uuid, p_phone text, p_opted_in boolean, p_source text)
returns void
language sql security definer set search_path = pg_catalog
as $$
  insert into velmora_private.guardian_sms_number_decisions (school_id, phone, opted_in, source, decided_at)
  select p_school, p_phone, p_opted_in, case when p_opted_in then p_source end, clock_timestamp()
  where p_phone is not null
  on conflict (school_id, phone) do update
    set opted_in = excluded.opted_in, source = excluded.source, decided_at = excluded.decided_at
$$;

create or replace function velmora_private.guardian_sms_consent_decided() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if new.withdrawn_at is not null and not new.opted_in then
    perform velmora_private.decide_sms_number(new.school_id, new.phone_at_consent, false, null);
  elsif new.opted_in then
    perform velmora_private.decide_sms_number(new.school_id, new.phone_at_consent, true, new.source);
  end if;
  return null;
end $$;

-- A guardian account's agreement decides for its number: ticked on (a new account, or from off),
-- saved again for its unchanged number withdrawn since, or kept while moving to a number nobody
-- withdrew, it records permission; ticked off on the same number, a withdrawal.
create or replace function velmora_private.portal_access_sms_decided() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_phone text := velmora_private.sms_phone(new.phone);
  v_same_phone boolean := tg_op = 'UPDATE' and v_phone is not distinct from velmora_private.sms_phone(old.phone);
  v_kept_agreement boolean := tg_op = 'UPDATE' and old.sms_opt_in;
  v_withdrawn boolean := exists (select from velmora_private.sms_number_decision(new.school_id, v_phone, null) d
                                 where d.withdrawn);
begin
  if tg_op = 'UPDATE' and not v_same_phone then
    insert into velmora_private.guardian_number_changes (portal_access_id, changed_at)
    values (new.id, clock_timestamp())
    on conflict (portal_access_id) do update set changed_at = excluded.changed_at;
  end if;
  if new.role <> 'guardian' then
    return null;
  end if;
  if new.sms_opt_in then
    if not v_kept_agreement or (v_same_phone and v_withdrawn) or (not v_same_phone and not v_withdrawn) then
      perform velmora_private.decide_sms_number(new.school_id, v_phone, true, 'portal account');
    end if;
  elsif v_same_phone and v_kept_agreement then
    perform velmora_private.decide_sms_number(new.school_id, v_phone, false, null);
  end if;
  return null;
end $$;

drop function velmora_private.decide_sms_number(uuid, text, boolean);
drop function velmora_private.sms_number_withdrawn(uuid, text);

-- Whoever changes a learner's guardian number notes when, and resets the permission recorded on
-- the learner's row.
create or replace function velmora_private.students_guardian_phone_changed() returns trigger
language plpgsql security definer set search_path = pg_catalog
as $$
begin
  if velmora_private.sms_phone(new.guardian_phone) is distinct from velmora_private.sms_phone(old.guardian_phone) then
    insert into velmora_private.guardian_number_changes (student_id, changed_at)
    values (new.id, clock_timestamp())
    on conflict (student_id) do update set changed_at = excluded.changed_at;
    update velmora_private.guardian_sms_consents set opted_in = false
    where student_id = new.id and opted_in;
  end if;
  return null;
end $$;

-- The guardian contact of each active learner of the school (one learner's when p_student is
-- given): the number as stored on the learner's record or, when the record has none, on the
-- oldest active guardian account linked to the learner with a valid mobile number, the guardian's
-- name (the account holder's when the record names none), and when that number last changed for
-- the learner (the later of the learner's and the account's changes).
drop function velmora_private.guardian_numbers(uuid, uuid);
create function velmora_private.guardian_numbers(p_school uuid, p_student uuid)
returns table (student_id uuid, guardian_name text, phone text, normalised_phone text, changed_at timestamptz)
language sql stable security definer set search_path = pg_catalog
as $$
  select s.id,
         case when btrim(coalesce(s.guardian_name, '')) = '' then coalesce(a.full_name, s.guardian_name)
              else s.guardian_name end,
         coalesce(a.phone, s.guardian_phone), velmora_private.sms_phone(coalesce(a.phone, s.guardian_phone)),
         greatest(own.changed_at, a.changed_at)
  from public.students s
  left join velmora_private.guardian_number_changes own on own.student_id = s.id
  left join lateral (
    select pa.full_name, pa.phone, ch.changed_at
    from public.portal_access_students l
    join public.portal_access pa on pa.id = l.portal_access_id
    left join velmora_private.guardian_number_changes ch on ch.portal_access_id = pa.id
    where l.student_id = s.id and pa.school_id = p_school and pa.role = 'guardian' and pa.status = 'active'
      and velmora_private.sms_phone(pa.phone) is not null
    order by pa.created_at, pa.id
    limit 1) a on btrim(coalesce(s.guardian_phone, '')) = ''
  where s.school_id = p_school and s.status = 'active' and (p_student is null or s.id = p_student)
$$;

-- The guardian contact of each active learner of the audience with the decision that holds for
-- its number: permission recorded (and its source), withdrawn, or neither. A contact may receive
-- SMS when permission holds.
create or replace function velmora_private.guardian_contacts(p_school uuid, p_class uuid)
returns table (student_id uuid, student_name text, class_name text, guardian_name text, phone text,
               normalised_phone text, opted_in boolean, consent_source text, withdrawn boolean,
               eligible boolean)
language sql stable security definer set search_path = pg_catalog
as $$
  select s.id, s.full_name, coalesce(l.class_name, ''), coalesce(n.guardian_name, ''), coalesce(n.phone, ''),
         n.normalised_phone, coalesce(d.permitted, false), d.source, coalesce(d.withdrawn, false),
         coalesce(d.permitted, false)
  from velmora_private.sms_audience_learners(p_school, p_class) l
  join public.students s on s.id = l.student_id
  join velmora_private.guardian_numbers(p_school, null) n on n.student_id = s.id
  left join lateral velmora_private.sms_number_decision(p_school, n.normalised_phone, n.changed_at) d on true
$$;

-- Guardian portal accounts of the school that may receive SMS: active, on a valid number whose
-- decision permits SMS, with the learners they are linked to (one row per link).
create or replace function velmora_private.sms_portal_guardians(p_school uuid)
returns table (portal_access_id uuid, phone text, student_id uuid)
language sql stable security definer set search_path = pg_catalog
as $$
  select a.id, a.phone, l.student_id
  from (select pa.id, velmora_private.sms_phone(pa.phone) as phone, ch.changed_at
        from public.portal_access pa
        left join velmora_private.guardian_number_changes ch on ch.portal_access_id = pa.id
        where pa.school_id = p_school and pa.role = 'guardian' and pa.status = 'active') a
  cross join lateral velmora_private.sms_number_decision(p_school, a.phone, a.changed_at) d
  join public.portal_access_students l on l.portal_access_id = a.id
  join public.students s on s.id = l.student_id and s.school_id = p_school
  where d.permitted
$$;

create or replace function public.velmora_sms_number_withdrawal(p_phone text) returns timestamptz
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
begin
  if velmora_private.my_role() <> 'school_admin' then
    raise exception 'Only a school administrator can check SMS permission.';
  end if;
  if char_length(p_phone) > 32 then
    return null;
  end if;
  return (select d.decided_at
          from velmora_private.sms_number_decision(v_school, velmora_private.sms_phone(p_phone), null) d
          where d.withdrawn);
end $$;

-- Decisions recorded before: a permission takes the source of the learner's row it was last
-- recorded on for that number, or is a portal account's agreement. A guardian account that agreed
-- before decisions were kept per number decides for its number when nothing else has.
update velmora_private.guardian_sms_number_decisions d
set source = coalesce((select c.source from velmora_private.guardian_sms_consents c
                       where c.school_id = d.school_id and c.phone_at_consent = d.phone
                         and c.withdrawn_at is null and c.confirmed_at <= d.decided_at
                       order by c.confirmed_at desc limit 1),
                      'portal account')
where d.opted_in;
insert into velmora_private.guardian_sms_number_decisions (school_id, phone, opted_in, source, decided_at)
select distinct on (school_id, velmora_private.sms_phone(phone))
       school_id, velmora_private.sms_phone(phone), true, 'portal account', created_at
from public.portal_access
where role = 'guardian' and sms_opt_in and velmora_private.sms_phone(phone) is not null
order by school_id, velmora_private.sms_phone(phone), created_at desc
on conflict (school_id, phone) do nothing;

-- Changes made before they were noted: a learner whose row's permission was reset by a new number,
-- or who is reached on another number than the one its decision was recorded for, changed number
-- now as far as anyone can tell; one whose number was corrected on Guardian Contacts, when that
-- was recorded in the school's history.
insert into velmora_private.guardian_number_changes (student_id, changed_at)
select student_id, changed_at
from (select n.student_id,
             greatest(case when c.student_id is not null
                                and (c.phone_at_consent is distinct from n.normalised_phone
                                     or (not c.opted_in and c.withdrawn_at is null)) then now() end,
                      (select max(h.created_at) from public.audit_log h
                       where h.school_id = sc.id and h.action = 'guardian_sms.phone_changed'
                         and h.entity_id = n.student_id::text)) as changed_at
      from public.schools sc
      cross join lateral velmora_private.guardian_numbers(sc.id, null) n
      left join velmora_private.guardian_sms_consents c on c.student_id = n.student_id) changes
where changed_at is not null;

revoke all on velmora_private.guardian_number_changes from public;
revoke all on function velmora_private.sms_number_decision(uuid, text, timestamptz),
  velmora_private.decide_sms_number(uuid, text, boolean, text), velmora_private.guardian_numbers(uuid, uuid)
  from public;
