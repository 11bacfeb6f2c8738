-- Guardian Contacts of a large school in one pass. The contacts read and what it is made of
-- (the audience, each learner's guardian number, the number's decision) are plain SQL without
-- settings, so the planner joins them into one query instead of running each as a function of
-- its own, and looks up a guardian account only for the learners without a number of their own.
-- A number is put in +233 form by one expression the planner writes into the query.

-- The same numbers as before: a mobile number in +233 form, once blanks, brackets, dots and dashes
-- are taken out and 00, 233 or +233 stands for the leading 0; null for anything else.
create or replace function velmora_private.sms_phone(p_phone text) returns text
language sql immutable
as $$
  select case when regexp_replace(coalesce(p_phone, ''), '[[:space:]().-]', '', 'g')
                     ~ '^(?:\+233|00233|233|0)[235][0-9]{8}$'
              then '+233' || right(regexp_replace(coalesce(p_phone, ''), '[[:space:]().-]', '', 'g'), 9) end
$$;

create or replace function velmora_private.sms_audience_learners(p_school uuid, p_class uuid)
returns table (student_id uuid, class_id uuid, class_name text)
language sql stable
as $$
  select s.id, e.class_id, c.name
  from public.students s
  left join (public.student_enrolments e
             join public.academic_years y on y.id = e.academic_year_id and y.is_current
             join public.classes c on c.id = e.class_id)
    on e.student_id = s.id
  where s.school_id = p_school and s.status = 'active' and (p_class is null or e.class_id = p_class)
$$;

create or replace function velmora_private.guardian_contacts(p_school uuid, p_class uuid)
returns table (student_id uuid, student_name text, class_name text, guardian_name text, phone text,
               normalised_phone text, opted_in boolean, consent_source text, withdrawn boolean,
               eligible boolean)
language sql stable
as $$
  select n.student_id, n.student_name, coalesce(l.class_name, ''), coalesce(n.guardian_name, ''),
         coalesce(n.phone, ''), n.normalised_phone, coalesce(d.permitted, false), d.source,
         coalesce(d.withdrawn, false), coalesce(d.permitted, false)
  from velmora_private.sms_audience_learners(p_school, p_class) l
  join velmora_private.guardian_numbers(p_school, null) n on n.student_id = l.student_id
  left join lateral velmora_private.sms_number_decision(p_school, n.normalised_phone, n.changed_at) d on true
$$;

-- Planned for the audience at hand on every call: a plan made once for any class expects a handful
-- of learners and looks each one up alone. The query is not compiled: compiling costs more than
-- it saves here. The list is written as JSON text, contact after contact in its order, and read as
-- jsonb once: a large school's list costs a fraction of building each contact as an object and
-- nesting them. Texts are written by to_json, which escapes them.
create or replace function velmora_private.sms_guardian_contacts(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql stable security definer
set search_path = pg_catalog set plan_cache_mode = force_custom_plan set jit = off set work_mem = '32MB'
as $$
declare
  v_class record;
begin
  select * into v_class from velmora_private.sms_audience_class(p_school, p_body);
  if v_class.refusal is not null then
    return velmora_private.sms_refusal(v_class.refusal);
  end if;
  return (
    select ('{"success": true, "contacts": [' || coalesce(string_agg(
              '{"studentId": "' || c.student_id
              || '", "studentName": ' || coalesce(to_json(c.student_name)::text, 'null')
              || ', "className": ' || coalesce(to_json(c.class_name)::text, 'null')
              || ', "guardianName": ' || coalesce(to_json(c.guardian_name)::text, 'null')
              || ', "phone": ' || coalesce(to_json(c.phone)::text, 'null')
              || ', "phoneValid": ' || (c.normalised_phone is not null)
              || ', "optedIn": ' || c.eligible
              || ', "consentSource": ' || coalesce(to_json(c.consent_source)::text, 'null')
              || case when c.withdrawn then ', "withdrawn": true}' else '}' end,
              ', ' order by lower(c.student_name), c.student_id), '') || ']}')::jsonb
    from velmora_private.guardian_contacts(p_school, v_class.class_id) c);
end $$;

revoke all on function velmora_private.sms_audience_learners(uuid, uuid),
  velmora_private.guardian_contacts(uuid, uuid) from public;
