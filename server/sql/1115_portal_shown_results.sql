-- What the portal shows of a learner's term, one rule for the overview and the printed report
-- card: only approved results, none while the account's results right is off, and attendance
-- only while its attendance right is on.

-- The learner's approved results of the class's periods in the term that the account may see.
create function velmora_private.portal_results(p_access public.portal_access, p_student_id uuid,
                                               p_term_id uuid, p_class_id uuid)
returns setof public.result_records
language sql stable security definer set search_path = pg_catalog
as $$
  select r.*
  from public.assessment_periods p
  join public.result_records r on r.assessment_period_id = p.id and r.student_id = p_student_id
  where p_access.can_view_results and p.term_id = p_term_id and p.class_id = p_class_id
    and r.status = 'approved'
$$;

-- The learner's attendance of the term ({0, 0} before any is recorded), or null when the account
-- may not see it.
create function velmora_private.portal_attendance(p_access public.portal_access, p_student_id uuid,
                                                  p_term_id uuid)
returns jsonb
language sql stable security definer set search_path = pg_catalog
as $$
  select case when p_access.can_view_attendance then
           coalesce((select jsonb_build_object('present_days', a.present_days, 'school_days', a.school_days)
                     from public.attendance_records a
                     where a.student_id = p_student_id and a.term_id = p_term_id),
                    jsonb_build_object('present_days', 0, 'school_days', 0)) end
$$;

-- One term of one learner: approved results, attendance, class and the published report details,
-- each section blank when the account may not see it.
create or replace function public.velmora_portal_overview(p_student_id uuid, p_term_id uuid, p_school_code text)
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
  from velmora_private.portal_results(v_access, p_student_id, p_term_id, v_class) r
  join public.assessment_periods p on p.id = r.assessment_period_id
  join public.subjects s on s.id = p.subject_id;

  return jsonb_build_object(
    'average', v_average,
    'completed_subjects', case when v_access.can_view_results then v_completed end,
    'subject_count', v_subject_count,
    'subjects', v_subjects,
    'class', (select jsonb_build_object('id', c.id, 'name', c.name) from public.classes c where c.id = v_class),
    'attendance', velmora_private.portal_attendance(v_access, p_student_id, p_term_id),
    'report', case when v_access.can_view_report_cards then
                (select jsonb_build_object('published_at', d.published_at, 'conduct', d.conduct,
                                           'attitude', d.attitude, 'interest', d.interest,
                                           'promoted_to', d.promoted_to,
                                           'class_teacher_remarks', d.class_teacher_remarks,
                                           'headteacher_remarks', d.headteacher_remarks)
                 from public.learner_reports d
                 where d.student_id = p_student_id and d.term_id = p_term_id and d.published_at is not null) end);
end $$;

-- The published report card of a learner for a term, as the class batch builds it, showing what
-- the overview shows: a subject whose result is not approved reads as pending, and without the
-- results right there are no subject rows, total, average or position; without the attendance
-- right no attendance, without the profile right no photo.
create or replace function public.velmora_portal_report(p_student_id uuid, p_term_id uuid, p_school_code text)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access := velmora_private.require_portal_learner(p_school_code, p_student_id);
  v_class uuid;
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
  v_class := velmora_private.portal_class_of(p_student_id, p_term_id);
  select m.report into v_report
  from velmora_private.report_maps(p_term_id, v_class, array[p_student_id]) m;
  if v_report is null then
    raise exception 'Report card is not published yet.';
  end if;

  v_report := v_report || jsonb_build_object(
    'subjects', case when v_access.can_view_results then
                  (select coalesce(jsonb_agg(
                            case when (sr ->> 'assessment_period_id')::uuid in (
                                        select r.assessment_period_id
                                        from velmora_private.portal_results(v_access, p_student_id, p_term_id, v_class) r)
                                 then sr
                                 else jsonb_build_object('subject', sr -> 'subject',
                                                         'assessment_period_id', sr -> 'assessment_period_id',
                                                         'period_status', sr -> 'period_status',
                                                         'status', case when sr -> 'assessment_period_id' = 'null'
                                                                        then 'not_created' else 'pending' end) end
                            order by n), '[]'::jsonb)
                   from jsonb_array_elements(v_report -> 'subjects') with ordinality s(sr, n))
                else '[]'::jsonb end,
    'attendance', velmora_private.portal_attendance(v_access, p_student_id, p_term_id));
  if not v_access.can_view_results then
    v_report := jsonb_set(v_report, '{report_context}', (v_report -> 'report_context')
                          || '{"total_score": null, "average_score": null, "position_in_class": null}');
  end if;
  if not v_access.can_view_profile then
    v_report := jsonb_set(v_report, '{student,photo_url}', 'null'::jsonb);
  end if;
  return v_report;
end $$;

revoke execute on function velmora_private.portal_results(public.portal_access, uuid, uuid, uuid),
  velmora_private.portal_attendance(public.portal_access, uuid, uuid) from public;
