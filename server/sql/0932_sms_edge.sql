-- The guardian kinds of send-school-sms: guardian contacts from the learner records with their
-- recorded permission, consent for one learner or up to 100 at once, the guardian number, a
-- preview and a confirmed send to a class, to every class or to one learner's guardian, and the
-- school's recent SMS attempts.

-- The guardian contact of each active learner of the audience: the number in +233 form (null when
-- it is not a valid mobile number), whether permission is recorded for that number, and whether
-- the number may receive SMS: permission recorded, and no learner of the school withdrew it for
-- that number.
create function velmora_private.guardian_contacts(p_school uuid, p_class uuid)
returns table (student_id uuid, student_name text, class_name text, guardian_name text, phone text,
               normalised_phone text, opted_in boolean, consent_source text, withdrawn boolean,
               eligible boolean)
language sql stable security definer set search_path = pg_catalog
as $$
  with contacts as (
    select s.id, s.full_name, l.class_name, s.guardian_name, s.guardian_phone,
           velmora_private.sms_phone(s.guardian_phone) as normalised, c.opted_in, c.source,
           c.withdrawn_at, c.phone_at_consent
    from velmora_private.sms_audience_learners(p_school, p_class) l
    join public.students s on s.id = l.student_id
    left join velmora_private.guardian_sms_consents c on c.student_id = s.id
  ), withdrawn_numbers as (
    select c.phone_at_consent as phone
    from velmora_private.guardian_sms_consents c
    join public.students s on s.id = c.student_id and s.status = 'active'
    where c.school_id = p_school and not c.opted_in and c.withdrawn_at is not null
      and c.phone_at_consent = velmora_private.sms_phone(s.guardian_phone)
  )
  select id, full_name, coalesce(class_name, ''), coalesce(guardian_name, ''), coalesce(guardian_phone, ''),
         normalised, consent.recorded, source, consent.withdrawn, consent.recorded and not consent.withdrawn
  from contacts,
       lateral (select coalesce(opted_in and phone_at_consent = normalised, false) as recorded,
                       coalesce(normalised in (select phone from withdrawn_numbers), false) as withdrawn) consent
$$;

-- The active learner of the school that the body's studentId names, with the class of the
-- audience when one is given; null otherwise.
create function velmora_private.sms_learner(p_school uuid, p_body jsonb, p_class uuid) returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select student_id from velmora_private.sms_audience_learners(p_school, p_class)
  where student_id = velmora_private.sms_uuid(p_body -> 'studentId')
$$;

create function velmora_private.sms_permission_source(p_body jsonb) returns text
language sql immutable
as $$
  select case when p_body ->> 'source' in ('verbal', 'written', 'digital') then p_body ->> 'source' end
$$;

create function velmora_private.sms_guardian_history(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  select jsonb_build_object('success', true,
                            'history', coalesce(jsonb_agg(jsonb_strip_nulls(to_jsonb(h)) order by h.created_at desc), '[]'))
  from (select right(o.to_phone, 4) as phone_last4, o.status, o.created_at, o.error_code
        from velmora_private.sms_outbox o
        where o.school_id = p_school
        order by o.created_at desc, o.id
        limit 100) h
$$;

create function velmora_private.sms_guardian_contacts(p_school uuid, p_body jsonb, p_request_key uuid)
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
             'optedIn', c.opted_in, 'consentSource', c.consent_source)
           order by lower(c.student_name), c.student_id)
    from velmora_private.guardian_contacts(p_school, v_class.class_id) c), '[]'));
end $$;

-- Records or withdraws the permission of one learner's guardian for the number now on record.
create function velmora_private.sms_guardian_consent(p_school uuid, p_body jsonb, p_request_key uuid)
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
  select velmora_private.sms_phone(guardian_phone) into v_phone from public.students where id = v_student;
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

-- Records permission for up to 100 learners at once. A learner without a valid number, or whose
-- number was withdrawn (which only a review of that contact may lift), is skipped and counted in
-- the warning.
create function velmora_private.sms_guardian_bulk_consent(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_source text := velmora_private.sms_permission_source(p_body);
  v_ids uuid[];
  v_updated integer;
begin
  if jsonb_typeof(p_body -> 'studentIds') is distinct from 'array' or jsonb_array_length(p_body -> 'studentIds') = 0 then
    return velmora_private.sms_refusal('Select the students whose guardians gave permission.');
  end if;
  if jsonb_array_length(p_body -> 'studentIds') > 100 then
    return velmora_private.sms_refusal('Select no more than 100 students per consent update.');
  end if;
  if (p_body -> 'confirmedConsent') is distinct from 'true' then
    return velmora_private.sms_refusal('Confirm that the guardian agreed before recording permission.');
  end if;
  if v_source is null then
    return velmora_private.sms_refusal('Choose how the permission was obtained.');
  end if;
  select array_agg(distinct velmora_private.sms_uuid(value)) into v_ids
  from jsonb_array_elements(p_body -> 'studentIds');
  if exists (select from unnest(v_ids) chosen(student)
             where student is null
                or not exists (select from public.students s
                               where s.id = chosen.student and s.school_id = p_school and s.status = 'active')) then
    return velmora_private.sms_refusal('A selected learner does not belong to your school.');
  end if;

  with chosen as (
    select c.student_id, c.normalised_phone
    from velmora_private.guardian_contacts(p_school, null) c
    where c.student_id = any (v_ids) and c.normalised_phone is not null and not c.withdrawn
  ), recorded as (
    insert into velmora_private.guardian_sms_consents as c (student_id, school_id, opted_in, source, confirmed_at,
                                                           withdrawn_at, phone_at_consent, recorded_by)
      select student_id, p_school, true, v_source, now(), null, normalised_phone, auth.uid() from chosen
    on conflict (student_id) do update
      set opted_in = true, source = excluded.source, confirmed_at = excluded.confirmed_at, withdrawn_at = null,
          phone_at_consent = excluded.phone_at_consent, recorded_by = excluded.recorded_by
    returning 1)
  select count(*) into v_updated from recorded;
  perform velmora_private.audit(p_school, auth.uid(), 'guardian_sms.consent_recorded', 'students', null,
                                jsonb_build_object('source', v_source, 'count', v_updated));
  return jsonb_build_object(
    'success', true, 'updated', v_updated,
    'warning', case when v_updated < cardinality(v_ids)
                    then format('%s contacts were skipped: their phone number is not valid, or their guardian '
                                || 'withdrew permission, which must be reviewed individually.',
                                cardinality(v_ids) - v_updated)
                    else '' end);
end $$;

-- Stores the guardian number of a learner in +233 form, or clears it; a new number resets the
-- permission (students_guardian_phone_changed).
create function velmora_private.sms_guardian_phone(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_student uuid := velmora_private.sms_learner(p_school, p_body, null);
  v_phone text := case when jsonb_typeof(p_body -> 'phone') = 'string'
                       then velmora_private.trim_space(p_body ->> 'phone') end;
begin
  if v_student is null then
    return velmora_private.sms_refusal('Choose a learner of your school.');
  end if;
  if v_phone is null or (v_phone <> '' and (char_length(v_phone) > 40 or velmora_private.sms_phone(v_phone) is null)) then
    return velmora_private.sms_refusal('Enter a valid Ghana mobile number.');
  end if;
  update public.students set guardian_phone = velmora_private.sms_phone(nullif(v_phone, ''))
  where id = v_student;
  perform velmora_private.audit(p_school, auth.uid(), 'guardian_sms.phone_changed', 'students', v_student::text);
  return jsonb_build_object('success', true);
end $$;

-- The numbers a guardian message reaches: the eligible contacts of the audience (one learner's
-- when p_student is given), each number once.
create function velmora_private.guardian_recipients(p_school uuid, p_class uuid, p_student uuid)
returns table (phone text, student_id uuid, contacts integer)
language sql stable security definer set search_path = pg_catalog
as $$
  select distinct on (c.normalised_phone) c.normalised_phone, c.student_id,
         (count(*) over (partition by c.normalised_phone))::integer
  from velmora_private.guardian_contacts(p_school, p_class) c
  where c.eligible and (p_student is null or c.student_id = p_student)
  order by c.normalised_phone, c.student_id
$$;

-- What a preview and a send share: the message, the audience and, for one learner's guardian,
-- the learner; or the sentence that refuses them.
create function velmora_private.guardian_request(p_school uuid, p_body jsonb, p_individual boolean,
                                                 out message text, out class_id uuid, out student_id uuid,
                                                 out refusal text)
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_message record;
  v_class record;
begin
  select * into v_message from velmora_private.sms_message(p_body);
  select * into v_class from velmora_private.sms_audience_class(p_school, p_body);
  message := v_message.message;
  class_id := v_class.class_id;
  refusal := coalesce(v_message.refusal, v_class.refusal);
  if refusal is null and p_individual then
    student_id := velmora_private.sms_learner(p_school, p_body, class_id);
    if student_id is null then
      refusal := case when class_id is null then 'Choose a learner of your school.'
                      else 'Choose a learner of the selected class.' end;
    end if;
  end if;
end $$;

create function velmora_private.guardian_preview(p_school uuid, p_body jsonb, p_individual boolean)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_request record;
  v_shape record;
  v_eligible integer;
  v_reply jsonb;
begin
  select * into v_request from velmora_private.guardian_request(p_school, p_body, p_individual);
  if v_request.refusal is not null then
    return velmora_private.sms_refusal(v_request.refusal);
  end if;
  select * into v_shape from velmora_private.sms_shape(v_request.message);
  select count(*) into v_eligible
  from velmora_private.guardian_recipients(p_school, v_request.class_id, v_request.student_id);
  v_reply := jsonb_build_object(
    'success', true, 'eligible', v_eligible, 'withinBatchLimit', v_eligible <= velmora_private.sms_batch_limit(),
    'linkedStudents', case when p_individual then 1
                           else (select count(*) from velmora_private.sms_audience_learners(p_school, v_request.class_id)) end,
    'estimatedSmsUnits', v_eligible * v_shape.units, 'encoding', v_shape.encoding,
    'senderIdApproved', coalesce(velmora_private.setting('sms_sender_approved') = 'true', false));
  if p_individual then
    v_reply := v_reply || jsonb_build_object(
      'selectedStudentId', v_request.student_id,
      'selectedStudentName', (select full_name from public.students where id = v_request.student_id));
  end if;
  return v_reply;
end $$;

create function velmora_private.guardian_send(p_school uuid, p_body jsonb, p_request_key uuid, p_individual boolean)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_request record;
  v_kind text := case when p_individual then 'guardian_individual_send' else 'guardian_bulk' end;
  v_numbers integer;
  v_contacts integer;
  v_submitted integer;
begin
  select * into v_request from velmora_private.guardian_request(p_school, p_body, p_individual);
  if v_request.refusal is not null then
    return velmora_private.sms_refusal(v_request.refusal);
  end if;
  select count(*), coalesce(sum(contacts), 0) into v_numbers, v_contacts
  from velmora_private.guardian_recipients(p_school, v_request.class_id, v_request.student_id);
  if v_numbers = 0 then
    return velmora_private.sms_refusal(case when p_individual
      then 'This guardian cannot receive SMS: a valid number and recorded permission are needed.'
      else 'No guardian in this audience can receive SMS.' end);
  end if;
  if v_numbers > velmora_private.sms_batch_limit() then
    return velmora_private.sms_refusal(format('Guardian SMS can reach at most %s numbers at a time.',
                                              velmora_private.sms_batch_limit()));
  end if;
  select count(velmora_private.sms_submit(p_school, p_request_key, v_kind, r.phone, r.student_id, null,
                                          v_request.message))
    into v_submitted
  from velmora_private.guardian_recipients(p_school, v_request.class_id, v_request.student_id) r;
  return jsonb_build_object('success', true, 'submitted', v_submitted, 'failed', 0,
                            'duplicates', v_contacts - v_submitted);
end $$;

create function velmora_private.sms_guardian_preview(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$ select velmora_private.guardian_preview(p_school, p_body, false) $$;

create function velmora_private.sms_guardian_individual_preview(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$ select velmora_private.guardian_preview(p_school, p_body, true) $$;

create function velmora_private.sms_guardian_bulk(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.guardian_send(p_school, p_body, p_request_key, false) $$;

create function velmora_private.sms_guardian_individual_send(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language sql security definer set search_path = pg_catalog
as $$ select velmora_private.guardian_send(p_school, p_body, p_request_key, true) $$;

insert into velmora_private.sms_kinds (kind, handler, sends, confirms) values
  ('guardian_history', 'velmora_private.sms_guardian_history', false, false),
  ('guardian_contacts', 'velmora_private.sms_guardian_contacts', false, false),
  ('guardian_consent', 'velmora_private.sms_guardian_consent', false, false),
  ('guardian_bulk_consent', 'velmora_private.sms_guardian_bulk_consent', false, false),
  ('guardian_phone', 'velmora_private.sms_guardian_phone', false, false),
  ('guardian_preview', 'velmora_private.sms_guardian_preview', false, false),
  ('guardian_individual_preview', 'velmora_private.sms_guardian_individual_preview', false, false),
  ('guardian_bulk', 'velmora_private.sms_guardian_bulk', true, true),
  ('guardian_individual_send', 'velmora_private.sms_guardian_individual_send', true, true);

