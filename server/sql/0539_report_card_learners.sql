-- The learners the report card offers for a term, read in one request together with the choice
-- of the term, so that opening the card does not wait for the term list before it may ask for
-- the learners. It only reads, as the caller: every table's row rules apply as they do to the
-- separate reads, and each read keeps its columns and its filter on the caller's school.
--
-- The term is p_term_id, or, when that is null, the one the page chooses from the school's term
-- list (the latest academic year id first, then the latest start; nulls last): the first term
-- that runs on p_today (the caller's date; both ends count), else the first of the list. The
-- client checks the choice against its own and reads again when they differ.
--
-- Keys: `term_id`, null when the term is not the school's (or the school has none); `learners`,
-- the enrolments of the term's academic year (every class and status) with their learner and
-- class, by learner id from the end (the page sorts them by name).
create function public.velmora_report_card_learners(p_term_id uuid, p_today date) returns jsonb
language sql stable security invoker set search_path = pg_catalog
as $$
  with me as (
    select velmora_private.staff_school() as school_id
  ), term as (
    select t.id, t.academic_year_id
    from public.terms t join public.academic_years y on y.id = t.academic_year_id
    where y.school_id = (select school_id from me)
      and (t.id = p_term_id or p_term_id is null)
    order by coalesce(t.start_date <= p_today and p_today <= t.end_date, false) desc,
             t.academic_year_id desc nulls last, t.start_date desc nulls last
    limit 1
  )
  select jsonb_build_object(
    'term_id', (select id from term),
    'learners', coalesce((select jsonb_agg(jsonb_build_object(
                                   'student_id', e.student_id,
                                   'students', jsonb_build_object('id', s.id, 'student_code', s.student_code,
                                                                  'full_name', s.full_name, 'gender', s.gender,
                                                                  'photo_url', s.photo_url, 'status', s.status),
                                   'classes', jsonb_build_object('id', c.id, 'name', c.name, 'level', c.level))
                                 order by e.student_id desc)
                          from public.student_enrolments e
                          join public.students s on s.id = e.student_id
                          join public.classes c on c.id = e.class_id
                          where e.school_id = (select school_id from me)
                            and e.academic_year_id = (select academic_year_id from term)),
                         '[]'))
$$;

revoke all on function public.velmora_report_card_learners(uuid, date) from public, anon;
grant execute on function public.velmora_report_card_learners(uuid, date) to authenticated;
