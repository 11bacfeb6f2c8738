-- What a parent or learner reads in the portal. Every procedure starts from the caller's active
-- access (claimed by claim_portal_access) at a school that is not suspended, of the given school
-- code when one is given, and refuses a learner that access is not linked to. A view right that
-- is off blanks its section on the server: the client only draws what it receives.

-- The caller's active access at the school of the code (any school when the code is null) that is
-- linked to the learner (any access when the learner is null); the oldest such access.
create function velmora_private.portal_access_of(p_school_code text, p_student_id uuid)
returns public.portal_access
language sql stable security definer set search_path = pg_catalog
as $$
  select a.*
  from public.portal_access a
  join public.schools s on s.id = a.school_id
  where a.user_id = auth.uid() and auth.uid() is not null and a.status = 'active'
    and s.platform_status <> 'suspended'
    and (p_school_code is null or upper(s.school_code) = upper(btrim(p_school_code)))
    and (p_student_id is null
         or exists (select from public.portal_access_students l
                    where l.portal_access_id = a.id and l.student_id = p_student_id))
  order by a.created_at, a.id
  limit 1
$$;

-- The same access for a learner, or the refusal.
create function velmora_private.require_portal_learner(p_school_code text, p_student_id uuid)
returns public.portal_access
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access;
begin
  if p_school_code is not null and char_length(p_school_code) > 64 then
    raise exception 'Portal access is not available for this learner.';
  end if;
  v_access := velmora_private.portal_access_of(p_school_code, p_student_id);
  if p_student_id is null or v_access.id is null then
    raise exception 'Portal access is not available for this learner.';
  end if;
  return v_access;
end $$;

-- The learner's class in the academic year of the term (the enrolment of that year).
create function velmora_private.portal_class_of(p_student_id uuid, p_term_id uuid)
returns uuid
language sql stable security definer set search_path = pg_catalog
as $$
  select e.class_id
  from public.terms t
  join public.student_enrolments e on e.academic_year_id = t.academic_year_id and e.student_id = p_student_id
  where t.id = p_term_id
  limit 1
$$;

-- The term, when it is one of the access's school.
create function velmora_private.require_portal_term(p_access public.portal_access, p_term_id uuid)
returns void
language plpgsql stable security definer set search_path = pg_catalog
as $$
begin
  if p_term_id is null or not exists (
       select from public.terms t join public.academic_years y on y.id = t.academic_year_id
       where t.id = p_term_id and y.school_id = p_access.school_id) then
    raise exception 'Portal access is not available for this term.';
  end if;
end $$;

create function public.velmora_portal_account(p_school_code text) returns jsonb
language plpgsql volatile security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access;
begin
  if p_school_code is not null and char_length(p_school_code) > 64 then
    return null;
  end if;
  v_access := velmora_private.portal_access_of(p_school_code, null);
  if v_access.id is null then
    return null;
  end if;
  update public.portal_access set last_login_at = now() where id = v_access.id;
  return jsonb_build_object(
    'id', v_access.id, 'role', v_access.role, 'full_name', v_access.full_name,
    'can_view_profile', v_access.can_view_profile, 'can_view_results', v_access.can_view_results,
    'can_view_report_cards', v_access.can_view_report_cards, 'can_view_attendance', v_access.can_view_attendance,
    'schools', (select jsonb_build_object('id', s.id, 'name', s.name, 'school_code', s.school_code,
                                          'logo_url', s.logo_url)
                from public.schools s where s.id = v_access.school_id));
end $$;

-- The learners linked to the caller's active access at the school, by name.
create function public.velmora_portal_learners(p_school_code text) returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  select coalesce(jsonb_agg(jsonb_build_object(
           'id', st.id, 'full_name', st.full_name, 'student_code', st.student_code, 'gender', st.gender,
           'photo_url', case when a.can_view_profile then st.photo_url end)
           order by st.full_name, st.id), '[]'::jsonb)
  from (select * from velmora_private.portal_access_of(p_school_code, null)) a
  join public.portal_access_students l on l.portal_access_id = a.id
  join public.students st on st.id = l.student_id
  where a.id is not null and (p_school_code is null or char_length(p_school_code) <= 64)
$$;

-- The terms of the academic years the learner is enrolled in, newest year first.
create function public.velmora_portal_terms(p_student_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access := velmora_private.require_portal_learner(null, p_student_id);
begin
  return (
    select coalesce(jsonb_agg(jsonb_build_object(
             'id', t.id, 'name', t.name, 'start_date', t.start_date, 'end_date', t.end_date,
             'academic_years', jsonb_build_object('id', y.id, 'name', y.name, 'is_current', y.is_current))
             order by y.name desc, t.start_date, t.name), '[]'::jsonb)
    from public.academic_years y
    join public.terms t on t.academic_year_id = y.id
    where y.school_id = v_access.school_id
      and exists (select from public.student_enrolments e
                  where e.student_id = p_student_id and e.academic_year_id = y.id));
end $$;

-- One term of one learner: approved results, attendance, class and the published report details,
-- each section blank when the account may not see it.
create function public.velmora_portal_overview(p_student_id uuid, p_term_id uuid, p_school_code text)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access := velmora_private.require_portal_learner(p_school_code, p_student_id);
  v_class uuid;
  v_subjects jsonb;
  v_subject_count integer;
  v_completed integer;
  v_average numeric;
begin
  perform velmora_private.require_portal_term(v_access, p_term_id);
  v_class := velmora_private.portal_class_of(p_student_id, p_term_id);

  select count(*)::integer into v_subject_count
  from public.class_subjects cs where cs.class_id = v_class and cs.active;

  select coalesce(jsonb_agg(jsonb_build_object(
           'subject', jsonb_build_object('id', s.id, 'name', s.name),
           'internal_score', r.internal_score, 'exam_score', r.exam_score, 'total_score', r.total_score,
           'grade', r.grade, 'position', r.position, 'proficiency', r.proficiency, 'remark', r.remark)
           order by s.name collate "C", s.id), '[]'::jsonb),
         count(*)::integer,
         round(avg(r.total_score), 2)
    into v_subjects, v_completed, v_average
  from public.assessment_periods p
  join public.subjects s on s.id = p.subject_id
  join public.result_records r on r.assessment_period_id = p.id and r.student_id = p_student_id
  where p.term_id = p_term_id and p.class_id = v_class and r.status = 'approved';

  return jsonb_build_object(
    'average', case when v_access.can_view_results then v_average end,
    'completed_subjects', case when v_access.can_view_results then v_completed end,
    'subject_count', v_subject_count,
    'subjects', case when v_access.can_view_results then v_subjects else '[]'::jsonb end,
    'class', (select jsonb_build_object('id', c.id, 'name', c.name) from public.classes c where c.id = v_class),
    'attendance', case when v_access.can_view_attendance then
                    coalesce((select jsonb_build_object('present_days', a.present_days, 'school_days', a.school_days)
                              from public.attendance_records a
                              where a.student_id = p_student_id and a.term_id = p_term_id),
                             jsonb_build_object('present_days', 0, 'school_days', 0)) end,
    'report', case when v_access.can_view_report_cards then
                (select jsonb_build_object('published_at', d.published_at, 'conduct', d.conduct,
                                           'attitude', d.attitude, 'interest', d.interest,
                                           'promoted_to', d.promoted_to,
                                           'class_teacher_remarks', d.class_teacher_remarks,
                                           'headteacher_remarks', d.headteacher_remarks)
                 from public.learner_reports d
                 where d.student_id = p_student_id and d.term_id = p_term_id and d.published_at is not null) end);
end $$;

-- The school's published, unexpired announcements for everyone, for the learner's class this
-- year, or for the learner; newest first.
create function public.velmora_portal_announcements(p_student_id uuid, p_school_code text) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access := velmora_private.require_portal_learner(p_school_code, p_student_id);
begin
  return (
    select coalesce(jsonb_agg(jsonb_build_object('title', n.title, 'message', n.message,
                                                 'published_at', n.published_at)
                              order by n.published_at desc, n.id), '[]'::jsonb)
    from (select a.* from public.school_announcements a
          where a.school_id = v_access.school_id and a.status = 'published'
            and (a.expires_at is null or a.expires_at > now())
            and (a.audience_type = 'all'
                 or (a.audience_type = 'learner' and a.target_student_id = p_student_id)
                 or (a.audience_type = 'class' and a.target_class_id in (
                       select e.class_id from public.student_enrolments e
                       join public.academic_years y on y.id = e.academic_year_id and y.is_current
                       where e.student_id = p_student_id)))
          order by a.published_at desc, a.id
          limit 100) n);
end $$;

-- The published report card of a learner for a term, as the class batch builds it.
create function public.velmora_portal_report(p_student_id uuid, p_term_id uuid, p_school_code text)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access := velmora_private.require_portal_learner(p_school_code, p_student_id);
  v_report jsonb;
begin
  perform velmora_private.require_portal_term(v_access, p_term_id);
  if not v_access.can_view_report_cards then
    raise exception 'Report card access is not enabled for this account.';
  end if;
  if not exists (select from public.learner_reports d
                 where d.student_id = p_student_id and d.term_id = p_term_id and d.published_at is not null) then
    raise exception 'Report card is not published yet.';
  end if;
  select m.report into v_report
  from velmora_private.report_maps(p_term_id, velmora_private.portal_class_of(p_student_id, p_term_id),
                                   array[p_student_id]) m;
  if v_report is null then
    raise exception 'Report card is not published yet.';
  end if;
  if not v_access.can_view_profile then
    v_report := jsonb_set(v_report, '{student,photo_url}', 'null'::jsonb);
  end if;
  return v_report;
end $$;

revoke execute on function velmora_private.portal_access_of(text, uuid),
  velmora_private.require_portal_learner(text, uuid), velmora_private.portal_class_of(uuid, uuid),
  velmora_private.require_portal_term(public.portal_access, uuid) from public;
revoke execute on function public.velmora_portal_account(text), public.velmora_portal_learners(text),
  public.velmora_portal_terms(uuid), public.velmora_portal_overview(uuid, uuid, text),
  public.velmora_portal_announcements(uuid, text), public.velmora_portal_report(uuid, uuid, text)
  from public, anon;
grant execute on function public.velmora_portal_account(text), public.velmora_portal_learners(text),
  public.velmora_portal_terms(uuid), public.velmora_portal_overview(uuid, uuid, text),
  public.velmora_portal_announcements(uuid, text), public.velmora_portal_report(uuid, uuid, text)
  to authenticated;
