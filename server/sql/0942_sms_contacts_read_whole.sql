-- Guardian Contacts of a large school in one pass. The contacts read and what it is made of
-- (the audience, each learner's guardian number, the number's decision) are plain SQL without
-- settings, so the planner joins them into one query instead of running each as a function of
-- its own, and looks up a guardian account only for the learners without a number of their own.
-- A number is put in +233 form by one expression the planner writes into the query.

-- The same numbers as before: a mobile number in +233 form, once blanks, brackets, dots and dashes
-- are taken out and 00, 233 or +233 stands for the leading 0; null for anything else. A number
-- written with ASCII blanks only (nearly all of them) is read by translate, a fraction of the cost
-- of a regular expression; one that does not read so is read again with every kind of blank.
create or replace function velmora_private.sms_phone(p_phone text) returns text
language sql immutable
as $$
  select case when translate(coalesce(p_phone, ''), E' \t\n\r\013\f().-', '')
                     ~ '^(?:\+233|00233|233|0)[235][0-9]{8}$'
              then '+233' || right(translate(coalesce(p_phone, ''), E' \t\n\r\013\f().-', ''), 9)
              when regexp_replace(coalesce(p_phone, ''), '[[:space:]().-]', '', 'g')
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

-- The audience of sms_audience_learners (the school's active learners, with this year's class;
-- of one class when p_class is given), joined to the learners guardian_numbers reads already, so
-- that the learners are read once. Each learner's number is put in +233 form once, below the fence
-- (offset 0), and the decision is looked up by that column: written into both the join and the
-- result, the expression would run twice a row.
create or replace function velmora_private.guardian_contacts(p_school uuid, p_class uuid)
returns table (student_id uuid, student_name text, class_name text, guardian_name text, phone text,
               normalised_phone text, opted_in boolean, consent_source text, withdrawn boolean,
               eligible boolean)
language sql stable
as $$
  select n.student_id, n.student_name, n.class_name, coalesce(n.guardian_name, ''), coalesce(n.phone, ''),
         n.normalised_phone, coalesce(d.permitted, false), d.source, coalesce(d.withdrawn, false),
         coalesce(d.permitted, false)
  from (select n.*, coalesce(c.name, '') as class_name
        from velmora_private.guardian_numbers(p_school, null) n
        left join (public.student_enrolments e
                   join public.academic_years y on y.id = e.academic_year_id and y.is_current
                   join public.classes c on c.id = e.class_id)
          on e.student_id = n.student_id
        where p_class is null or e.class_id = p_class
        offset 0) n
  left join lateral velmora_private.sms_number_decision(p_school, n.normalised_phone, n.changed_at) d on true
$$;

-- The reply of send-school-sms as JSON written out, which the gateway sends as it is: a long reply
-- (the contacts of a large school) is written once instead of being read into jsonb and written
-- out again on its way. Each kind answers jsonb, or text where it writes its reply itself.
create type edge.text_reply as (status integer, body text);

drop function edge.send_school_sms(jsonb, jsonb);
create function edge.send_school_sms(p_body jsonb, p_claims jsonb) returns edge.text_reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_kind velmora_private.sms_kinds;
  v_school uuid;
  v_key uuid;
  v_stored velmora_private.sms_requests;
  v_reply text;
begin
  if auth.uid() is null then
    return row(401, jsonb_build_object('success', false, 'error', 'Please sign in.')::text);
  end if;
  select * into v_kind from velmora_private.sms_kinds
  where kind = case when jsonb_typeof(p_body) = 'object' then p_body ->> 'kind' end;
  if not found then
    return row(200, velmora_private.sms_refusal('This SMS request is not supported.')::text);
  end if;
  if velmora_private.is_inactive_staff() then
    return row(200, velmora_private.sms_refusal(
      'This staff account is inactive. Ask your school administrator to reactivate it.')::text);
  end if;
  v_school := velmora_private.admin_school();
  if v_school is null then
    return row(200, velmora_private.sms_refusal('Only a school administrator can send school SMS.')::text);
  end if;
  if not velmora_private.school_writable(v_school) then
    return (select row(r.status, r.body::text)::edge.text_reply from velmora_private.suspended_school_reply() r);
  end if;

  if v_kind.sends then
    if coalesce(p_body ->> 'requestKey', '') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$' then
      return row(200, velmora_private.sms_refusal('Send the SMS again: its request key is missing.')::text);
    end if;
    v_key := (p_body ->> 'requestKey')::uuid;
    -- Claiming the key makes a second request with it wait for the first and then answer its reply.
    insert into velmora_private.sms_requests (request_key, school_id, kind, created_by)
    values (v_key, v_school, v_kind.kind, auth.uid())
    on conflict (request_key) do nothing;
    if not found then
      select * into v_stored from velmora_private.sms_requests where request_key = v_key;
      if v_stored.school_id = v_school and v_stored.kind = v_kind.kind and v_stored.reply is not null then
        return row(200, v_stored.reply::text);
      end if;
      return row(200, velmora_private.sms_refusal('This SMS request key was already used.')::text);
    end if;
    if v_kind.confirms and (p_body -> 'confirmed') is distinct from 'true' then
      v_reply := velmora_private.sms_refusal('Confirm the SMS charges before sending.')::text;
    elsif velmora_private.setting('sms_sender_approved') is distinct from 'true' then
      v_reply := velmora_private.sms_refusal('SMS sender ID approval is pending. Preview only.')::text;
    end if;
  end if;

  if v_reply is null then
    execute format('select %s($1, $2, $3)::text', v_kind.handler) into v_reply using v_school, p_body, v_key;
  end if;
  if v_key is not null then
    if v_reply::jsonb ->> 'success' = 'true' then
      update velmora_private.sms_requests set reply = v_reply::jsonb where request_key = v_key;
    else
      delete from velmora_private.sms_requests where request_key = v_key;
    end if;
  end if;
  return row(200, v_reply);
end $$;

revoke all on function edge.send_school_sms(jsonb, jsonb) from public;
grant execute on function edge.send_school_sms(jsonb, jsonb) to anon, authenticated;

-- Planned for the audience at hand on every call: a plan made once for any class expects a handful
-- of learners and looks each one up alone. The query is not compiled: compiling costs more than
-- it saves here. The reply is written out as JSON, contact after contact in the sorted order the
-- aggregate reads them in: a large school's list costs a fraction of building each contact as an
-- object. Texts are written by to_json, which escapes them.
drop function velmora_private.sms_guardian_contacts(uuid, jsonb, uuid);
create function velmora_private.sms_guardian_contacts(p_school uuid, p_body jsonb, p_request_key uuid)
returns text
language plpgsql stable security definer
set search_path = pg_catalog set plan_cache_mode = force_custom_plan set jit = off set work_mem = '32MB'
as $$
declare
  v_class record;
begin
  select * into v_class from velmora_private.sms_audience_class(p_school, p_body);
  if v_class.refusal is not null then
    return velmora_private.sms_refusal(v_class.refusal)::text;
  end if;
  return (
    select concat('{"success": true, "contacts": [', string_agg(concat(
             '{"studentId": "', c.student_id,
             '", "studentName": ', coalesce(to_json(c.student_name)::text, 'null'),
             ', "className": ', coalesce(to_json(c.class_name)::text, 'null'),
             ', "guardianName": ', coalesce(to_json(c.guardian_name)::text, 'null'),
             ', "phone": ', coalesce(to_json(c.phone)::text, 'null'),
             ', "phoneValid": ', (c.normalised_phone is not null)::text,
             ', "optedIn": ', c.eligible::text,
             ', "consentSource": ', coalesce(to_json(c.consent_source)::text, 'null'),
             case when c.withdrawn then ', "withdrawn": true}' else '}' end), ', '), ']}')
    from (select * from velmora_private.guardian_contacts(p_school, v_class.class_id) c
          order by lower(c.student_name), c.student_id) c);
end $$;
update velmora_private.sms_kinds set handler = 'velmora_private.sms_guardian_contacts'::regproc
where kind = 'guardian_contacts';

revoke all on function velmora_private.sms_audience_learners(uuid, uuid),
  velmora_private.guardian_contacts(uuid, uuid),
  velmora_private.sms_guardian_contacts(uuid, jsonb, uuid) from public;
