-- The notices meant for the caller, oldest first: stored school updates for staff and portal
-- accounts, and lesson reminders computed from a teacher's published periods.

-- No read reaches further back than this: a device that was away longer does not get a month's
-- stale notices, and a reminder window never spans more than these days.
create function velmora_private.device_notice_days() returns integer
language sql immutable
as $$ select 30 $$;

-- Lesson reminders of a teacher between two instants (after p_from, up to p_to): one per published
-- period and date whose weekday is the period's and that lies in a dated term of the period's
-- year (its own term, or any term for a whole-year period), due minutes_before ahead of the
-- lesson's start in the school's reminder timezone.
create function velmora_private.lesson_reminders(p_school uuid, p_teacher uuid, p_from timestamptz,
                                                 p_to timestamptz)
returns table (id text, type text, lesson_key text, available_at timestamptz, title text, message text)
language sql stable security definer set search_path = pg_catalog
as $$
  with settings as (
    select coalesce(s.enabled, true) as enabled, coalesce(s.minutes_before, 10) as minutes_before,
           coalesce(s.timezone, 'Africa/Accra') as timezone
    from (select p_school as school_id) school
    left join public.lesson_reminder_settings s on s.school_id = school.school_id
  ), lessons as (
    select e.id as entry_id, day::date as day, e.start_time, e.room, sub.name as subject_name,
           c.name as class_name,
           (day::date + e.start_time) at time zone settings.timezone
             - make_interval(mins => settings.minutes_before) as due
    from settings
    join public.timetable_entries e on e.school_id = p_school and e.teacher_user_id = p_teacher
                                     and e.status = 'published'
    join public.subjects sub on sub.id = e.subject_id
    join public.classes c on c.id = e.class_id
    cross join generate_series((p_from at time zone settings.timezone)::date - 1,
                               (p_to at time zone settings.timezone)::date + 1, interval '1 day') day
    where settings.enabled and extract(isodow from day) = e.weekday
      and exists (select from public.terms t
                  where t.academic_year_id = e.academic_year_id and (e.term_id is null or t.id = e.term_id)
                    and day::date between t.start_date and t.end_date)
  )
  select 'lesson:' || entry_id || ':' || day, 'lesson-reminder', entry_id || ':' || day, due,
         'Lesson reminder',
         format('%s with %s at %s', subject_name, class_name, to_char(start_time, 'HH24:MI'))
           || coalesce(' in ' || nullif(btrim(room), ''), '')
  from lessons
  where due > p_from and due <= p_to
$$;

create function public.velmora_device_notices(p_after timestamptz) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_uid uuid := auth.uid();
  v_now timestamptz := now();
  v_from timestamptz := greatest(coalesce(p_after, '-infinity'),
                                 now() - make_interval(days => velmora_private.device_notice_days()));
  v_school uuid;
  v_notices jsonb;
begin
  if v_uid is null then
    raise exception 'Please sign in.' using errcode = '42501';
  end if;
  if exists (select from public.school_users where id = v_uid) then
    if velmora_private.is_inactive_staff() then
      raise exception 'This staff account is inactive. Ask your school administrator to reactivate it.';
    end if;
    v_school := velmora_private.staff_school();
    -- An operator belongs to no school's staff: nothing is meant for it.
    if v_school is null then
      return '[]';
    end if;
    select coalesce(jsonb_agg(to_jsonb(n) order by n.available_at, n.id), '[]') into v_notices
    from (
      select d.id::text as id, d.type, null::text as lesson_key, d.available_at, d.title, d.message
      from velmora_private.device_notices d
      where d.school_id = v_school and d.available_at > v_from and d.available_at <= v_now
        and (d.expires_at is null or d.expires_at > v_now)
        and (d.user_id = v_uid or (d.user_id is null and d.audience in ('staff', 'all')))
      union all
      select * from velmora_private.lesson_reminders(v_school, v_uid, v_from, v_now)
    ) n;
    return v_notices;
  end if;

  -- A portal account: the notices of the schools where it holds active access, for every portal
  -- account or targeted at a linked learner or the class of a linked learner's current enrolment.
  with access as (
    select a.id, a.school_id from public.portal_access a
    where a.user_id = v_uid and a.status = 'active' and velmora_private.school_writable(a.school_id)
  ), learners as (
    select l.student_id from public.portal_access_students l join access a on a.id = l.portal_access_id
  ), learner_classes as (
    select e.class_id from public.student_enrolments e
    join public.academic_years y on y.id = e.academic_year_id and y.is_current
    where e.student_id in (select student_id from learners)
  )
  select coalesce(jsonb_agg(to_jsonb(n) order by n.available_at, n.id), '[]') into v_notices
  from (
    select d.id::text as id, d.type, null::text as lesson_key, d.available_at, d.title, d.message
    from velmora_private.device_notices d
    where d.school_id in (select school_id from access) and d.available_at > v_from and d.available_at <= v_now
      and (d.expires_at is null or d.expires_at > v_now)
      and (d.user_id = v_uid
           or (d.user_id is null and d.audience in ('portal', 'all')
               and ((d.target_class_id is null and d.target_student_id is null)
                    or d.target_class_id in (select class_id from learner_classes)
                    or d.target_student_id in (select student_id from learners))))
  ) n;
  return v_notices;
end $$;

revoke execute on function public.velmora_device_notices(timestamptz) from public, anon;
grant execute on function public.velmora_device_notices(timestamptz) to authenticated;
