-- The teaching day's administration: how far a term is from printable report cards, and one
-- teacher's set of class and subject pairs for a year changed in one transaction.

-- The five counts of a term's report readiness, for staff of the term's school:
-- - uncreated_periods: active subjects of active classes without a period in the term;
-- - missing_marks: over the term's open periods, the enrolled learners times the scheme's
--   components, less the marks stored for those learners;
-- - submitted_periods: the term's periods awaiting approval;
-- - ready_reports: learners enrolled in the term's year whose class offers at least one active
--   subject and who hold an approved result of the term in every one of them;
-- - published_reports: the term's learner reports with a publication time.
create function public.velmora_term_progress(p_term_id uuid) returns jsonb
language plpgsql stable security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_staff(false);
  v_year uuid;
begin
  perform velmora_private.require_same_school(v_school, 'public.terms', p_term_id);
  select academic_year_id into v_year from public.terms where id = p_term_id;

  return jsonb_build_object(
    'uncreated_periods', (
      select count(*) from public.class_subjects cs
      join public.classes c on c.id = cs.class_id
      where cs.school_id = v_school and cs.active and c.active
        and not exists (select from public.assessment_periods p
                        where p.term_id = p_term_id and p.class_id = cs.class_id
                          and p.subject_id = cs.subject_id)),
    'missing_marks', (
      select coalesce(sum(
               (select count(*) from public.student_enrolments e
                where e.class_id = p.class_id and e.academic_year_id = v_year)
             * (select count(*) from public.assessment_components k where k.scheme_id = p.scheme_id)
             - (select count(*) from public.scores s
                join public.assessment_components k on k.id = s.component_id and k.scheme_id = p.scheme_id
                join public.student_enrolments e
                  on e.student_id = s.student_id and e.class_id = p.class_id and e.academic_year_id = v_year
                where s.assessment_period_id = p.id)), 0)
      from public.assessment_periods p
      where p.school_id = v_school and p.term_id = p_term_id and p.status = 'open'),
    'submitted_periods', (
      select count(*) from public.assessment_periods p
      where p.school_id = v_school and p.term_id = p_term_id and p.status = 'submitted'),
    'ready_reports', (
      select count(*) from public.student_enrolments e
      where e.school_id = v_school and e.academic_year_id = v_year
        and exists (select from public.class_subjects cs where cs.class_id = e.class_id and cs.active)
        and not exists (
          select from public.class_subjects cs
          where cs.class_id = e.class_id and cs.active
            and not exists (select from public.assessment_periods p
                            join public.result_records r on r.assessment_period_id = p.id
                            where p.term_id = p_term_id and p.class_id = e.class_id
                              and p.subject_id = cs.subject_id and r.student_id = e.student_id
                              and r.status = 'approved'))),
    'published_reports', (
      select count(*) from public.learner_reports l
      where l.school_id = v_school and l.term_id = p_term_id and l.published_at is not null));
end $$;

-- One teacher's pairs for one year changed at once: p_remove lists assignment ids of that teacher
-- and year to delete (others are left alone), p_add the {class_id, subject_id} pairs to insert.
-- Either every change is saved or none is; a pair the teacher already holds answers with the
-- unique key's refusal.
create function public.velmora_change_teacher_assignments(p_teacher_id uuid, p_year_id uuid,
                                                          p_add jsonb, p_remove jsonb)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_school uuid := velmora_private.require_admin(
    'Only a school administrator can change teaching assignments.');
  v_add jsonb := coalesce(p_add, '[]');
  v_remove jsonb := coalesce(p_remove, '[]');
  v_item jsonb;
  v_class uuid;
  v_subject uuid;
begin
  perform velmora_private.require_same_school(v_school, 'public.academic_years', p_year_id,
                                              'Select an academic year of your school.');
  perform velmora_private.require_same_school(v_school, 'public.school_users', p_teacher_id);
  if jsonb_typeof(v_add) <> 'array' or jsonb_typeof(v_remove) <> 'array'
     or jsonb_array_length(v_add) + jsonb_array_length(v_remove) > 2000 then
    raise exception 'Choose at most 2000 assignment changes at a time.';
  end if;

  delete from public.teacher_assignments
  where school_id = v_school and teacher_user_id = p_teacher_id and academic_year_id = p_year_id
    and id in (select velmora_private.uuid_or_null(r) from jsonb_array_elements(v_remove) r);

  for v_item in select * from jsonb_array_elements(v_add) loop
    v_class := velmora_private.uuid_or_null(v_item -> 'class_id');
    v_subject := velmora_private.uuid_or_null(v_item -> 'subject_id');
    if jsonb_typeof(v_item) <> 'object' or v_class is null or v_subject is null then
      raise exception 'Select an active class for every assignment.';
    end if;
    -- The guard refuses another school's class or subject and a subject the class does not offer.
    insert into public.teacher_assignments (school_id, teacher_user_id, class_id, subject_id, academic_year_id)
    values (v_school, p_teacher_id, v_class, v_subject, p_year_id);
  end loop;
end $$;
