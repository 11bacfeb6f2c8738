-- One guardian contact for every kind of guardian SMS. A learner's guardian is reached on the
-- number on the learner's record; a learner whose record has no number is reached on the mobile
-- number of its guardian portal account, whose SMS agreement then counts as recorded permission
-- ("portal account") until a permission or withdrawal is recorded for that learner and number.
-- Each store keeps what it holds: the learner's record and guardian_sms_consents here, the
-- account's phone and sms_opt_in on portal_access; they are joined when read. A number withdrawn
-- for any learner of the school receives no guardian SMS of any kind, the portal-account kinds
-- (class SMS, results notices and invitations) included.

-- The guardian contact of each active learner of the school (one learner's when p_student is
-- given): the number as stored on the learner's record or, when the record has none, on the
-- oldest active guardian account linked to the learner with a valid mobile number, the guardian's
-- name (the account holder's when the record names none), and whether that account agreed to SMS.
create function velmora_private.guardian_numbers(p_school uuid, p_student uuid)
returns table (student_id uuid, guardian_name text, phone text, normalised_phone text, account_agreed boolean)
language sql stable security definer set search_path = pg_catalog
as $$
  select s.id,
         case when btrim(coalesce(s.guardian_name, '')) = '' then coalesce(a.full_name, s.guardian_name)
              else s.guardian_name end,
         coalesce(a.phone, s.guardian_phone), velmora_private.sms_phone(coalesce(a.phone, s.guardian_phone)),
         coalesce(a.sms_opt_in, false)
  from public.students s
  left join lateral (
    select pa.full_name, pa.phone, pa.sms_opt_in
    from public.portal_access_students l
    join public.portal_access pa on pa.id = l.portal_access_id
    where l.student_id = s.id and pa.school_id = p_school and pa.role = 'guardian' and pa.status = 'active'
      and velmora_private.sms_phone(pa.phone) is not null
    order by pa.created_at, pa.id
    limit 1) a on btrim(coalesce(s.guardian_phone, '')) = ''
  where s.school_id = p_school and s.status = 'active' and (p_student is null or s.id = p_student)
$$;

-- The numbers withdrawn from guardian SMS in the school: a learner's guardian withdrew permission
-- for the number the learner is reached on now.
create function velmora_private.sms_withdrawn_numbers(p_school uuid) returns setof text
language sql stable security definer set search_path = pg_catalog
as $$
  select c.phone_at_consent
  from velmora_private.guardian_sms_consents c
  cross join lateral velmora_private.guardian_numbers(p_school, c.student_id) n
  where c.school_id = p_school and not c.opted_in and c.withdrawn_at is not null
    and c.phone_at_consent = n.normalised_phone
$$;

-- The guardian contact of each active learner of the audience: the number in +233 form (null when
-- it is not a valid mobile number), whether permission is recorded for that number, and whether
-- the number may receive SMS: permission recorded, and no learner of the school withdrew it for
-- that number.
create or replace function velmora_private.guardian_contacts(p_school uuid, p_class uuid)
returns table (student_id uuid, student_name text, class_name text, guardian_name text, phone text,
               normalised_phone text, opted_in boolean, consent_source text, withdrawn boolean,
               eligible boolean)
language sql stable security definer set search_path = pg_catalog
as $$
  with withdrawn_numbers as materialized (
    select phone from velmora_private.sms_withdrawn_numbers(p_school) phone
  ), contacts as (
    select s.id, s.full_name, l.class_name, n.guardian_name, n.phone, n.normalised_phone as normalised,
           n.account_agreed, c.opted_in, c.source, c.phone_at_consent
    from velmora_private.sms_audience_learners(p_school, p_class) l
    join public.students s on s.id = l.student_id
    join velmora_private.guardian_numbers(p_school, null) n on n.student_id = s.id
    left join velmora_private.guardian_sms_consents c on c.student_id = s.id
  )
  select id, full_name, coalesce(class_name, ''), coalesce(guardian_name, ''), coalesce(phone, ''),
         normalised, consent.recorded, consent.source, consent.withdrawn,
         consent.recorded and not consent.withdrawn
  from contacts,
       lateral (select coalesce(case when phone_at_consent = normalised then opted_in
                                     else normalised is not null and account_agreed end, false) as recorded,
                       case when phone_at_consent is distinct from normalised and normalised is not null
                                 and account_agreed then 'portal account'
                            else source end as source,
                       coalesce(normalised in (select phone from withdrawn_numbers), false) as withdrawn) consent
$$;

-- Records or withdraws the permission of one learner's guardian for the number the learner is
-- reached on now.
create or replace function velmora_private.sms_guardian_consent(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_student uuid := velmora_private.sms_learner(p_school, p_body, null);
  v_source text := velmora_private.sms_permission_source(p_body);
  v_opt_in boolean := (p_body -> 'optIn') = 'true';
  v_phone text;
begin
  if v_student is null then
    return velmora_private.sms_refusal('Choose a learner of your school.');
  end if;
  if jsonb_typeof(p_body -> 'optIn') is distinct from 'boolean' then
    return velmora_private.sms_refusal('Choose whether to record or withdraw permission.');
  end if;
  select n.normalised_phone into v_phone from velmora_private.guardian_numbers(p_school, v_student) n;
  if v_opt_in then
    if (p_body -> 'confirmedConsent') is distinct from 'true' then
      return velmora_private.sms_refusal('Confirm that the guardian agreed before recording permission.');
    end if;
    if v_source is null then
      return velmora_private.sms_refusal('Choose how the permission was obtained.');
    end if;
    if v_phone is null then
      return velmora_private.sms_refusal('Enter a valid guardian phone number first.');
    end if;
  end if;
  insert into velmora_private.guardian_sms_consents as c (student_id, school_id, opted_in, source, confirmed_at,
                                                         withdrawn_at, phone_at_consent, recorded_by)
    values (v_student, p_school, v_opt_in, case when v_opt_in then v_source end,
            case when v_opt_in then now() end, case when not v_opt_in then now() end, v_phone, auth.uid())
  on conflict (student_id) do update
    set opted_in = excluded.opted_in,
        source = coalesce(excluded.source, c.source),
        confirmed_at = coalesce(excluded.confirmed_at, c.confirmed_at),
        withdrawn_at = excluded.withdrawn_at,
        phone_at_consent = excluded.phone_at_consent,
        recorded_by = excluded.recorded_by;
  perform velmora_private.audit(p_school, auth.uid(),
                                case when v_opt_in then 'guardian_sms.consent_recorded'
                                     else 'guardian_sms.consent_withdrawn' end,
                                'students', v_student::text, jsonb_build_object('source', v_source));
  return jsonb_build_object('success', true);
end $$;

-- Guardian portal accounts of the school that may receive SMS: active, a valid number that no
-- guardian of the school withdrew from SMS, opted in, with the learners they are linked to (one
-- row per link).
create or replace function velmora_private.sms_portal_guardians(p_school uuid)
returns table (portal_access_id uuid, phone text, student_id uuid)
language sql stable security definer set search_path = pg_catalog
as $$
  with withdrawn as materialized (
    select phone from velmora_private.sms_withdrawn_numbers(p_school) phone
  )
  select a.id, velmora_private.sms_phone(a.phone), l.student_id
  from public.portal_access a
  join public.portal_access_students l on l.portal_access_id = a.id
  join public.students s on s.id = l.student_id and s.school_id = p_school
  where a.school_id = p_school and a.role = 'guardian' and a.status = 'active' and a.sms_opt_in
    and velmora_private.sms_phone(a.phone) is not null
    and velmora_private.sms_phone(a.phone) not in (select phone from withdrawn)
$$;

revoke all on function velmora_private.guardian_numbers(uuid, uuid), velmora_private.sms_withdrawn_numbers(uuid),
  velmora_private.guardian_contacts(uuid, uuid), velmora_private.sms_guardian_consent(uuid, jsonb, uuid),
  velmora_private.sms_portal_guardians(uuid) from public;
