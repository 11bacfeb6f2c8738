-- Results of a period: calculation from the stored marks, approval and reopening.

-- The results of a period as calculated from its stored marks now, one row per enrolled learner.
-- internal_score and exam_score are the weighted class and examination parts (raw ÷ max × weight)
-- rounded to two decimals; total_score is the weighted sum rounded to two decimals, and the grade
-- is banded on that stored total, so a 49.995 sum is 50 and grade 6, as the marks page previews
-- it. A learner without every mark gets no total, grade or position and the status incomplete.
-- Positions rank the calculated learners by total, ties sharing the better place (1, 2, 2, 4).
create function velmora_private.period_results(p_period public.assessment_periods)
returns table (student_id uuid, internal_score numeric, exam_score numeric, total_score numeric, grade text,
               proficiency text, remark text, "position" integer, status text)
language sql stable security definer set search_path = pg_catalog
as $$
  with components as (
    select c.id, c.max_score, c.weight_percent, velmora_private.is_class_component(c.name) as is_class
    from public.assessment_components c where c.scheme_id = p_period.scheme_id
  ), parts as (
    select l.student_id,
           (select count(*) from components) > 0 and count(s.raw_score) = (select count(*) from components)
             as complete,
           sum(s.raw_score * c.weight_percent / c.max_score) filter (where c.is_class) as internal,
           sum(s.raw_score * c.weight_percent / c.max_score) filter (where not c.is_class) as exam,
           sum(s.raw_score * c.weight_percent / c.max_score) as total
    from velmora_private.period_learners(p_period) l(student_id)
    left join components c on true
    left join public.scores s
      on s.assessment_period_id = p_period.id and s.student_id = l.student_id and s.component_id = c.id
    group by l.student_id
  ), totals as (
    select p.student_id, trim_scale(round(p.internal, 2)) as internal_score,
           trim_scale(round(p.exam, 2)) as exam_score,
           case when p.complete then trim_scale(round(coalesce(p.total, 0), 2)) end as total_score
    from parts p
  ), scale as (
    -- The school's own bands when it has any, else the default ones.
    select g.min_total, g.grade, g.proficiency, g.remark
    from velmora_private.grading_scales g
    where g.school_id is not distinct from (select p_period.school_id where exists (
            select from velmora_private.grading_scales where school_id = p_period.school_id))
  )
  select t.student_id, t.internal_score, t.exam_score, t.total_score, b.grade, b.proficiency, b.remark,
         case when t.total_score is not null
              then (rank() over (partition by t.total_score is not null order by t.total_score desc))::integer end,
         case when t.total_score is not null then 'calculated' else 'incomplete' end
  from totals t
  -- The band with the highest lower bound not above the total; a total below every bound of a
  -- scale that does not start at 0 takes the lowest band.
  left join lateral (
    select s.grade, s.proficiency, s.remark from scale s
    order by s.min_total <= t.total_score desc,
             case when s.min_total <= t.total_score then -s.min_total else s.min_total end
    limit 1) b on t.total_score is not null
$$;

create function public.recalculate_assessment_period(p_period_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_period public.assessment_periods := velmora_private.staff_period(p_period_id);
begin
  perform velmora_private.refuse_closed_term(v_period.term_id);
  if v_period.status = 'approved' then
    raise exception 'Approved results are locked. Reopen the assessment before recalculating.';
  end if;
  if not exists (select from velmora_private.period_learners(v_period)) then
    raise exception 'No learners are enrolled in this class for the assessment year.';
  end if;
  -- Rows are updated in place (the learners' rows keep their ids); rows of learners who left the
  -- class go.
  with fresh as (
    insert into public.result_records as r (school_id, assessment_period_id, student_id, internal_score, exam_score,
                                            total_score, grade, proficiency, remark, position, status, calculated_at)
    select v_period.school_id, p_period_id, n.student_id, n.internal_score, n.exam_score, n.total_score, n.grade,
           n.proficiency, n.remark, n.position, n.status, now()
    from velmora_private.period_results(v_period) n
    on conflict (assessment_period_id, student_id) do update
      set internal_score = excluded.internal_score, exam_score = excluded.exam_score,
          total_score = excluded.total_score, grade = excluded.grade, proficiency = excluded.proficiency,
          remark = excluded.remark, position = excluded.position, status = excluded.status,
          calculated_at = excluded.calculated_at
    returning r.student_id)
  delete from public.result_records
  where assessment_period_id = p_period_id and student_id not in (select student_id from fresh);
end $$;

create function public.approve_assessment_period(p_period_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_period public.assessment_periods := velmora_private.admin_period(
    p_period_id, 'Only a school administrator can approve results.');
begin
  perform velmora_private.refuse_closed_term(v_period.term_id);
  if v_period.status = 'approved' then
    raise exception 'Cannot approve results: they are already approved.';
  end if;
  if not exists (select from velmora_private.period_learners(v_period))
     or exists (select from velmora_private.period_learners(v_period) l(student_id)
                where not exists (select from public.result_records r
                                  where r.assessment_period_id = p_period_id and r.student_id = l.student_id
                                    and r.status = 'calculated')) then
    raise exception 'Cannot approve results until every learner has a calculated result.';
  end if;
  -- What the administrator reviewed must still follow from the stored marks.
  if exists (select from velmora_private.period_results(v_period) n
             full join (select * from public.result_records where assessment_period_id = p_period_id) r
               on r.student_id = n.student_id
             where (n.internal_score, n.exam_score, n.total_score, n.grade, n.position, n.status)
                   is distinct from (r.internal_score, r.exam_score, r.total_score, r.grade, r.position, r.status)) then
    raise exception 'Cannot approve results: marks changed since the results were calculated. Calculate again, then approve.';
  end if;
  perform velmora_private.move_period(v_period, 'approved');
  update public.result_records set status = 'approved' where assessment_period_id = p_period_id;
end $$;

create function public.reopen_assessment_period(p_period_id uuid) returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_period public.assessment_periods := velmora_private.admin_period(
    p_period_id, 'Only a school administrator can reopen assessments.');
begin
  perform velmora_private.refuse_closed_term(v_period.term_id);
  if v_period.status not in ('submitted', 'approved') then
    raise exception 'Only submitted or approved assessments can be reopened.';
  end if;
  perform velmora_private.move_period(v_period, 'open');
  update public.result_records set status = 'calculated'
  where assessment_period_id = p_period_id and status = 'approved';
end $$;

revoke all on all functions in schema velmora_private from public;
revoke all on function public.recalculate_assessment_period(uuid), public.approve_assessment_period(uuid),
  public.reopen_assessment_period(uuid) from public, anon;
grant execute on function public.recalculate_assessment_period(uuid), public.approve_assessment_period(uuid),
  public.reopen_assessment_period(uuid) to authenticated;
