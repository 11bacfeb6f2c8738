-- The two remote procedures of the SBA activity register. An administrator of the period's school
-- or a teacher of its class and subject in the term's year reads and changes it. A change names
-- the revision it was made on; any other revision is refused, and every change that succeeds
-- raises the revision by one. Changes need an open period of the SBA /30 + Exams /70 scheme in a
-- term that is not finalized. "apply" writes each learner's SBA /30 into the period's class
-- component and nothing else. Rule refusals begin "SBA: ".

-- The period of a register the caller may use, locked for a change when p_write.
create function velmora_private.sba_period(p_period_id uuid, p_write boolean)
returns public.assessment_periods
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(p_write);
  v_period public.assessment_periods;
begin
  select * into v_period from public.assessment_periods p
  where p.id = p_period_id and p.school_id = v_school
    and (velmora_private.my_role() = 'school_admin' or p.id in (select velmora_private.scope_periods()));
  if not found then
    raise exception 'SBA: You are not assigned to this assessment.';
  end if;
  if p_write then
    select * into v_period from public.assessment_periods where id = p_period_id for update;
  end if;
  return v_period;
end $$;

-- Each enrolled learner's totals over the period's activities that are not archived: earned (sum of
-- marks), possible (sum of the maxima of the activities with a mark), missing (activities without
-- a mark) and sba = earned ÷ the sum of every activity's maximum × 30, to two decimals, when no
-- mark is missing and there is at least one activity; null otherwise.
create function velmora_private.sba_totals(p_period public.assessment_periods)
returns table (student_id uuid, student_code text, full_name text, earned numeric, possible numeric,
               missing integer, sba numeric)
language sql stable security definer set search_path = pg_catalog
as $$
  with activities as (
    select a.id, a.max_score from velmora_private.sba_activities a
    where a.assessment_period_id = p_period.id and not a.archived
  ), whole as (
    select count(*)::integer as n, sum(max_score) as max_total from activities
  )
  select s.id, s.student_code, s.full_name, trim_scale(coalesce(sum(m.raw_score), 0)),
         trim_scale(coalesce(sum(a.max_score) filter (where m.raw_score is not null), 0)),
         (w.n - count(m.raw_score))::integer,
         case when w.n > 0 and count(m.raw_score) = w.n
              then trim_scale(round(coalesce(sum(m.raw_score), 0) / w.max_total * 30, 2)) end
  from velmora_private.period_learners(p_period) l(student_id)
  join public.students s on s.id = l.student_id
  cross join whole w
  left join activities a on true
  left join velmora_private.sba_activity_scores m on m.activity_id = a.id and m.student_id = s.id
  group by s.id, s.student_code, s.full_name, w.n, w.max_total
$$;

-- The register as both procedures return it.
create function velmora_private.sba_register_json(p_period public.assessment_periods) returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  with register as (
    select r.revision, r.applied_revision from velmora_private.sba_registers r
    where r.assessment_period_id = p_period.id
  ), activities as (
    select a.id, a.title, a.max_score, a.sequence_no from velmora_private.sba_activities a
    where a.assessment_period_id = p_period.id and not a.archived
  ), learners as (
    select * from velmora_private.sba_totals(p_period)
  )
  select jsonb_build_object(
    'supported', coalesce((select kind = 'sba_30_70' from public.assessment_schemes where id = p_period.scheme_id), false),
    'status', p_period.status,
    'revision', coalesce((select revision from register), 1),
    'applied_revision', (select applied_revision from register),
    'activities', coalesce((select jsonb_agg(jsonb_build_object('id', id, 'title', title, 'max_score', max_score)
                                             order by sequence_no) from activities), '[]'),
    'learners', coalesce((select jsonb_agg(jsonb_build_object(
                            'student_id', student_id, 'student_code', student_code, 'full_name', full_name,
                            'sba', sba, 'missing', missing, 'earned', earned, 'possible', possible)
                            order by lower(full_name), student_code, student_id) from learners), '[]'),
    'scores', coalesce((select jsonb_agg(jsonb_build_object('student_id', m.student_id, 'activity_id', m.activity_id,
                                                            'raw_score', m.raw_score)
                                         order by a.sequence_no, m.student_id)
                        from velmora_private.sba_activity_scores m
                        join activities a on a.id = m.activity_id
                        where m.student_id in (select student_id from learners)), '[]'))
$$;

-- The period's register row, made on first use; locked for a change when p_lock.
create function velmora_private.sba_register_row(p_period public.assessment_periods, p_lock boolean)
returns velmora_private.sba_registers
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_register velmora_private.sba_registers;
begin
  insert into velmora_private.sba_registers (assessment_period_id, school_id)
  values (p_period.id, p_period.school_id) on conflict (assessment_period_id) do nothing;
  if p_lock then
    select * into v_register from velmora_private.sba_registers where assessment_period_id = p_period.id for update;
  else
    select * into v_register from velmora_private.sba_registers where assessment_period_id = p_period.id;
  end if;
  return v_register;
end $$;

-- A text that is a UUID, as uuid; null for anything else.
create function velmora_private.uuid_or_null(p_value jsonb) returns uuid
language sql immutable
as $$
  select case when jsonb_typeof(p_value) = 'string'
                   and p_value #>> '{}' ~* '^[0-9a-f]{8}-([0-9a-f]{4}-){3}[0-9a-f]{12}$'
              then (p_value #>> '{}')::uuid end
$$;

-- The activity of the period named by p_values.activity_id, locked; refused when it is unknown or
-- archived, which only a stale register can ask for.
create function velmora_private.sba_live_activity(p_period public.assessment_periods, p_values jsonb)
returns velmora_private.sba_activities
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_activity velmora_private.sba_activities;
begin
  select * into v_activity from velmora_private.sba_activities
  where id = velmora_private.uuid_or_null(p_values -> 'activity_id')
    and assessment_period_id = p_period.id and not archived
  for update;
  if not found then
    raise exception 'SBA: The register changed. Refresh it and try again.';
  end if;
  return v_activity;
end $$;

create function velmora_private.sba_add_activity(p_period public.assessment_periods, p_values jsonb) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_title text := case when jsonb_typeof(p_values -> 'title') = 'string' then btrim(p_values ->> 'title') else '' end;
  v_max numeric := case when jsonb_typeof(p_values -> 'max_score') = 'number' then (p_values ->> 'max_score')::numeric end;
begin
  if v_title = '' then
    raise exception 'SBA: Enter a title.';
  end if;
  if char_length(v_title) > 120 then
    raise exception 'SBA: Enter a title of up to 120 characters.';
  end if;
  if jsonb_typeof(p_values -> 'kind') is distinct from 'string'
     or p_values ->> 'kind' not in ('assignment', 'classwork', 'test') then
    raise exception 'SBA: Choose assignment, classwork or test.';
  end if;
  if v_max is null or v_max <= 0 or v_max > 10000 or v_max <> round(v_max, 2) then
    raise exception 'SBA: Enter a positive maximum with up to two decimals.';
  end if;
  if (select count(*) from velmora_private.sba_activities where assessment_period_id = p_period.id) >= 100 then
    raise exception 'SBA: A register holds at most 100 activities, excluded ones included.';
  end if;
  insert into velmora_private.sba_activities (assessment_period_id, title, kind, max_score, sequence_no, created_by)
  select p_period.id, v_title, p_values ->> 'kind', trim_scale(v_max), coalesce(max(sequence_no), 0) + 1, auth.uid()
  from velmora_private.sba_activities where assessment_period_id = p_period.id;
end $$;

-- rows: [{student_id, score}] with score a number or null (null clears the mark).
create function velmora_private.sba_save_scores(p_period public.assessment_periods, p_values jsonb) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_invalid constant text := 'SBA: Enter a mark between 0 and the activity maximum with up to two decimals.';
  v_activity velmora_private.sba_activities := velmora_private.sba_live_activity(p_period, p_values);
  v_rows jsonb := p_values -> 'rows';
begin
  if jsonb_typeof(v_rows) is distinct from 'array' or jsonb_array_length(v_rows) > 2000
     or exists (select from jsonb_array_elements(v_rows) e(v)
                where jsonb_typeof(e.v) <> 'object' or not e.v ? 'score'
                   or velmora_private.uuid_or_null(e.v -> 'student_id') is null
                   or case jsonb_typeof(e.v -> 'score')
                        when 'null' then false
                        when 'number' then (e.v ->> 'score')::numeric not between 0 and v_activity.max_score
                                           or (e.v ->> 'score')::numeric <> round((e.v ->> 'score')::numeric, 2)
                        else true end)
     or (select count(*) <> count(distinct e.v ->> 'student_id') from jsonb_array_elements(v_rows) e(v)) then
    raise exception '%', v_invalid;
  end if;
  -- A learner who left the class since the register was read.
  if exists (select from jsonb_array_elements(v_rows) e(v)
             where velmora_private.uuid_or_null(e.v -> 'student_id')
                   not in (select velmora_private.period_learners(p_period))) then
    raise exception 'SBA: The register changed. Refresh it and try again.';
  end if;

  delete from velmora_private.sba_activity_scores s
  using jsonb_array_elements(v_rows) e(v)
  where s.activity_id = v_activity.id and jsonb_typeof(e.v -> 'score') = 'null'
    and s.student_id = velmora_private.uuid_or_null(e.v -> 'student_id');
  insert into velmora_private.sba_activity_scores as s (activity_id, student_id, raw_score)
  select v_activity.id, velmora_private.uuid_or_null(e.v -> 'student_id'), trim_scale((e.v ->> 'score')::numeric)
  from jsonb_array_elements(v_rows) e(v)
  where jsonb_typeof(e.v -> 'score') = 'number'
  on conflict (activity_id, student_id) do update
    set raw_score = excluded.raw_score, updated_at = clock_timestamp()
    where s.raw_score <> excluded.raw_score;
end $$;

-- Writes each learner's SBA /30 into the period's class component; exam marks stay as they are.
create function velmora_private.sba_apply(p_period public.assessment_periods) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_component uuid;
begin
  select c.id into v_component from public.assessment_components c
  where c.scheme_id = p_period.scheme_id and velmora_private.is_class_component(c.name) and c.max_score = 30;
  if v_component is null
     or (select count(*) from public.assessment_components c
         where c.scheme_id = p_period.scheme_id and velmora_private.is_class_component(c.name)) <> 1 then
    raise exception 'SBA: Activity registers are available only for the SBA /30 + Exams /70 scheme.';
  end if;
  if not exists (select from velmora_private.period_learners(p_period)) then
    raise exception 'No learners are enrolled in this class for the assessment year.';
  end if;
  if exists (select from velmora_private.sba_totals(p_period) t where t.sba is null) then
    raise exception 'SBA: Every learner needs all activity marks before SBA totals can be applied.';
  end if;
  insert into public.scores as s (school_id, assessment_period_id, student_id, component_id, raw_score, updated_by,
                                  updated_at)
  select p_period.school_id, p_period.id, t.student_id, v_component, t.sba, auth.uid(), clock_timestamp()
  from velmora_private.sba_totals(p_period) t
  on conflict (assessment_period_id, student_id, component_id) do update
    set raw_score = excluded.raw_score, updated_by = excluded.updated_by
    where s.raw_score <> excluded.raw_score;
end $$;

create function public.velmora_sba_register(p_period_id uuid) returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_period public.assessment_periods := velmora_private.sba_period(p_period_id, false);
begin
  perform velmora_private.sba_register_row(v_period, false);
  return velmora_private.sba_register_json(v_period);
end $$;

create function public.velmora_save_sba_register(p_period_id uuid, p_action text, p_values jsonb, p_revision integer)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_period public.assessment_periods := velmora_private.sba_period(p_period_id, true);
  v_values jsonb := coalesce(p_values, '{}');
  v_register velmora_private.sba_registers;
begin
  perform velmora_private.refuse_closed_term(v_period.term_id);
  if not exists (select from public.assessment_schemes where id = v_period.scheme_id and kind = 'sba_30_70') then
    raise exception 'SBA: Activity registers are available only for the SBA /30 + Exams /70 scheme.';
  end if;
  if v_period.status <> 'open' then
    raise exception 'SBA: This assessment is not open for editing.';
  end if;
  v_register := velmora_private.sba_register_row(v_period, true);
  if p_revision is distinct from v_register.revision then
    raise exception 'SBA: The register changed. Refresh it and try again.';
  end if;
  if jsonb_typeof(v_values) <> 'object' then
    raise exception 'SBA: Send the values of the action as an object.';
  end if;

  if p_action = 'add' then
    perform velmora_private.sba_add_activity(v_period, v_values);
  elsif p_action = 'archive' then
    update velmora_private.sba_activities set archived = true
    where id = (velmora_private.sba_live_activity(v_period, v_values)).id;
  elsif p_action = 'save_scores' then
    perform velmora_private.sba_save_scores(v_period, v_values);
  elsif p_action = 'apply' then
    perform velmora_private.sba_apply(v_period);
  else
    raise exception 'SBA: Choose an action: add, archive, save_scores or apply.';
  end if;

  update velmora_private.sba_registers
  set revision = revision + 1, updated_at = clock_timestamp(),
      applied_revision = case when p_action = 'apply' then revision + 1 else applied_revision end
  where assessment_period_id = v_period.id;
  return velmora_private.sba_register_json(v_period);
end $$;

revoke all on all functions in schema velmora_private from public;
revoke all on function public.velmora_sba_register(uuid), public.velmora_save_sba_register(uuid, text, jsonb, integer)
  from public, anon;
grant execute on function public.velmora_sba_register(uuid), public.velmora_save_sba_register(uuid, text, jsonb, integer)
  to authenticated;
