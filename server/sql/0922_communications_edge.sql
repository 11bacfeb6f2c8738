-- The class SMS of send-school-sms: a preview and a confirmed send to the guardian portal accounts
-- of the whole school or of one class. The message and audience rules here are shared with the
-- guardian kinds (0932).

-- The UUID a body value names, or null when it is not one.
create function velmora_private.sms_uuid(p_value jsonb) returns uuid
language sql immutable
as $$
  select case when jsonb_typeof(p_value) = 'string'
                   and p_value #>> '{}' ~* '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}$'
              then (p_value #>> '{}')::uuid end
$$;

-- The body's message, trimmed, or the sentence that refuses it: 1 to 320 characters without web
-- links.
create function velmora_private.sms_message(p_body jsonb, out message text, out refusal text)
language plpgsql immutable
as $$
begin
  message := case when jsonb_typeof(p_body -> 'message') = 'string'
                  then velmora_private.trim_space(p_body ->> 'message') else '' end;
  if char_length(message) not between 1 and 320 then
    refusal := 'Write an SMS message of 1 to 320 characters.';
  elsif message ~* 'https?://' then
    refusal := 'SMS messages cannot contain links.';
  end if;
end $$;

-- The class the body's classId names, of the school; null for every class (no key, or a JSON
-- null). Anything else is refused.
create function velmora_private.sms_audience_class(p_school uuid, p_body jsonb, out class_id uuid,
                                                   out refusal text)
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  if coalesce(jsonb_typeof(p_body -> 'classId'), 'null') = 'null' then
    return;
  end if;
  select c.id into class_id from public.classes c
  where c.id = velmora_private.sms_uuid(p_body -> 'classId') and c.school_id = p_school;
  if class_id is null then
    refusal := 'Choose a class of your school.';
  end if;
end $$;

-- The active learners of the school, each with the class of their current-year enrolment (null
-- when not enrolled this year); only those of p_class when it is given.
create function velmora_private.sms_audience_learners(p_school uuid, p_class uuid)
returns table (student_id uuid, class_id uuid, class_name text)
language sql stable security definer set search_path = pg_catalog
as $$
  select s.id, e.class_id, c.name
  from public.students s
  left join (public.student_enrolments e
             join public.academic_years y on y.id = e.academic_year_id and y.is_current
             join public.classes c on c.id = e.class_id)
    on e.student_id = s.id
  where s.school_id = p_school and s.status = 'active' and (p_class is null or e.class_id = p_class)
$$;

-- Portal guardians of the audience: eligible accounts linked to an active learner of the class
-- (of the school when no class is given), one row per account and number.
create function velmora_private.sms_class_recipients(p_school uuid, p_class uuid)
returns table (portal_access_id uuid, phone text, student_id uuid)
language sql stable security definer set search_path = pg_catalog
as $$
  select distinct on (g.portal_access_id) g.portal_access_id, g.phone, g.student_id
  from velmora_private.sms_portal_guardians(p_school) g
  join velmora_private.sms_audience_learners(p_school, p_class) l on l.student_id = g.student_id
  order by g.portal_access_id, g.student_id
$$;

create function velmora_private.sms_class_preview(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_message record;
  v_class record;
  v_eligible integer;
begin
  select * into v_message from velmora_private.sms_message(p_body);
  select * into v_class from velmora_private.sms_audience_class(p_school, p_body);
  if coalesce(v_message.refusal, v_class.refusal) is not null then
    return velmora_private.sms_refusal(coalesce(v_message.refusal, v_class.refusal));
  end if;
  select count(distinct phone) into v_eligible
  from velmora_private.sms_class_recipients(p_school, v_class.class_id);
  return jsonb_build_object(
    'success', true, 'preview', true, 'eligible', v_eligible,
    'estimatedSmsUnits', v_eligible * (select units from velmora_private.sms_shape(v_message.message)),
    'withinBatchLimit', v_eligible <= velmora_private.sms_batch_limit());
end $$;

create function velmora_private.sms_class_send(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_message record;
  v_class record;
  v_numbers integer;
  v_accounts integer;
  v_submitted integer;
begin
  select * into v_message from velmora_private.sms_message(p_body);
  select * into v_class from velmora_private.sms_audience_class(p_school, p_body);
  if coalesce(v_message.refusal, v_class.refusal) is not null then
    return velmora_private.sms_refusal(coalesce(v_message.refusal, v_class.refusal));
  end if;
  select count(distinct phone), count(*) into v_numbers, v_accounts
  from velmora_private.sms_class_recipients(p_school, v_class.class_id);
  if v_numbers = 0 then
    return velmora_private.sms_refusal('No guardian in this audience can receive SMS.');
  end if;
  if v_numbers > velmora_private.sms_batch_limit() then
    return velmora_private.sms_refusal(format('School SMS can reach at most %s numbers at a time.',
                                              velmora_private.sms_batch_limit()));
  end if;
  -- A number shared by several accounts gets the message once.
  select count(velmora_private.sms_submit(p_school, p_request_key, 'bulk', r.phone, r.student_id,
                                          r.portal_access_id, v_message.message))
    into v_submitted
  from (select distinct on (phone) * from velmora_private.sms_class_recipients(p_school, v_class.class_id)
        order by phone, portal_access_id) r;
  return jsonb_build_object('success', true, 'submitted', v_submitted, 'failed', 0,
                            'duplicates', v_accounts - v_submitted);
end $$;

insert into velmora_private.sms_kinds (kind, handler, sends, confirms) values
  ('preview', 'velmora_private.sms_class_preview', false, false),
  ('bulk', 'velmora_private.sms_class_send', true, true);

