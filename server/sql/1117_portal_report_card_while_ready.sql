-- A published report card reaches the portal only while it is ready by the rule the school's own
-- printing uses, the report map's `ready` (at least one active class subject, and each one's
-- result approved). When a result is reopened after publication, the card would otherwise read
-- with that subject blank and a total, average and position that leave it out; until the result
-- is approved again, the overview says only that the card is published and not ready, and the
-- card itself is refused. Approving it again brings back the same card.

-- Whether the learner's report card for the term is ready to print.
create function velmora_private.report_card_ready(p_student_id uuid, p_term_id uuid, p_class_id uuid)
returns boolean
language sql stable security definer set search_path = pg_catalog
as $$
  select coalesce((select m.ready
                   from velmora_private.report_maps(p_term_id, p_class_id, array[p_student_id]) m), false)
$$;

-- One term of one learner: approved results, attendance, class and the published report details,
-- each section blank when the account may not see it; a published report that is not ready gives
-- no details.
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
                (select jsonb_build_object('published_at', d.published_at, 'ready', k.ready,
                                           'conduct', case when k.ready then d.conduct end,
                                           'attitude', case when k.ready then d.attitude end,
                                           'interest', case when k.ready then d.interest end,
                                           'promoted_to', case when k.ready then d.promoted_to end,
                                           'class_teacher_remarks', case when k.ready then d.class_teacher_remarks end,
                                           'headteacher_remarks', case when k.ready then d.headteacher_remarks end)
                 from public.learner_reports d
                 cross join lateral (select velmora_private.report_card_ready(p_student_id, p_term_id, v_class)
                                              as ready) k
                 where d.student_id = p_student_id and d.term_id = p_term_id and d.published_at is not null) end);
end $$;

-- The published report card as the school prints it: the report-card right alone gives its
-- results, total, average, position and attendance, since the results and attendance rights
-- govern only the dashboard's figures and tables; the photo still needs the profile right. Only a
-- ready card is given, so every subject's result on it is approved.
create or replace function public.velmora_portal_report(p_student_id uuid, p_term_id uuid, p_school_code text)
returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access := velmora_private.require_portal_learner(p_school_code, p_student_id);
  v_report jsonb;
  v_ready boolean;
begin
  perform velmora_private.require_portal_term(v_access, p_term_id);
  if not v_access.can_view_report_cards then
    raise exception 'Report card access is not enabled for this account.';
  end if;
  if not exists (select from public.learner_reports d
                 where d.student_id = p_student_id and d.term_id = p_term_id and d.published_at is not null) then
    raise exception 'Report card is not published yet.';
  end if;
  select m.report, m.ready into v_report, v_ready
  from velmora_private.report_maps(p_term_id, velmora_private.portal_class_of(p_student_id, p_term_id),
                                   array[p_student_id]) m;
  if v_report is null then
    raise exception 'Report card is not published yet.';
  end if;
  if not v_ready then
    raise exception 'The school is updating this report card.';
  end if;
  if not v_access.can_view_profile then
    v_report := jsonb_set(v_report, '{student,photo_url}', 'null'::jsonb);
  end if;
  return v_report;
end $$;

revoke all on function velmora_private.report_card_ready(uuid, uuid, uuid) from public;
