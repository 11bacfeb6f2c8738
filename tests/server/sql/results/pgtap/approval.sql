-- Approving and reopening a period's results: who may, what must hold first, the term lock and
-- the audit trail. Runs in a rolled-back transaction.
begin;
select plan(22);
\ir ../../assessment/sample_school.sql

create function pg_temp.call(p_user uuid, p_procedure text, p_period uuid) returns text
language plpgsql as $$
begin
  perform pg_temp.as_user(p_user, format('select public.%I(%L)', p_procedure, p_period));
  return 'done';
exception when others then
  return sqlerrm;
end $$;

create function pg_temp.state(p_period uuid) returns text
language sql as $$
  select p.status || ': ' || coalesce((select string_agg(r.status, ' ' order by r.status) from public.result_records r
                                       where r.assessment_period_id = p.id), '')
  from public.assessment_periods p where p.id = p_period
$$;

select pg_temp.marks(:'period', '{"Ama Mensah": {"1": 25, "2": 60}, "Kofi Boateng": {"1": 20, "2": 55},
                                  "Esi Owusu": {"1": 15, "2": 60}, "Yaw Darko": {"1": 10}}') \g /dev/null

select is(pg_temp.call(:'teacher', c.procedure, :'period'), c.refusal, c.description)
from (values
  ('approve_assessment_period', 'Only a school administrator can approve results.', 'a teacher never approves'),
  ('reopen_assessment_period', 'Only a school administrator can reopen assessments.', 'a teacher never reopens')
) c(procedure, refusal, description);
select is(pg_temp.call(:'admin', 'approve_assessment_period', :'period'),
          'Cannot approve results until every learner has a calculated result.', 'nothing calculated: no approval');
select is(pg_temp.call(:'teacher', 'recalculate_assessment_period', :'period'), 'done', 'the teacher calculates');
select is(pg_temp.call(:'admin', 'approve_assessment_period', :'period'),
          'Cannot approve results until every learner has a calculated result.', 'an incomplete learner blocks approval');

-- Yaw's exam mark arrives; results calculated before it are stale.
select pg_temp.marks(:'period', '{"Yaw Darko": {"2": 40}}') \g /dev/null
select is(pg_temp.call(:'admin', 'approve_assessment_period', :'period'),
          'Cannot approve results until every learner has a calculated result.', 'the learner is still incomplete until recalculated');
select is(pg_temp.call(:'admin', 'recalculate_assessment_period', :'period'), 'done', 'the administrator recalculates');
update public.scores set raw_score = 70 where student_id = :'ama' and component_id = :'exam';
select is(pg_temp.call(:'admin', 'approve_assessment_period', :'period'),
          'Cannot approve results: marks changed since the results were calculated. Calculate again, then approve.',
          'a mark changed after the calculation blocks approval');
select is(pg_temp.call(:'admin', 'recalculate_assessment_period', :'period'), 'done', 'recalculated again');
select is(pg_temp.call(:'admin', 'approve_assessment_period', :'period'), 'done', 'the administrator approves');
select is(pg_temp.state(:'period'), 'approved: approved approved approved approved', 'the period and its results are approved');
select is((select (approved_by = :'admin') and approved_at is not null from public.assessment_periods where id = :'period'), true,
          'the approval names the administrator');

select is(pg_temp.call(:'admin', c.procedure, :'period'), c.refusal, c.description)
from (values
  ('approve_assessment_period', 'Cannot approve results: they are already approved.', 'approving twice is refused'),
  ('recalculate_assessment_period', 'Approved results are locked. Reopen the assessment before recalculating.',
   'approved results are not recalculated')
) c(procedure, refusal, description);
select is(pg_temp.call(:'admin_b', 'reopen_assessment_period', :'period'),
          'You do not have permission to use another school''s data.', 'another school''s administrator cannot reopen it');

select is(pg_temp.call(:'admin', 'reopen_assessment_period', :'period'), 'done', 'the administrator reopens');
select is(pg_temp.state(:'period'), 'open: calculated calculated calculated calculated', 'reopening puts the results back to calculated');
select is(pg_temp.call(:'admin', 'reopen_assessment_period', :'period'), 'Only submitted or approved assessments can be reopened.',
          'an open period is not reopened');
select is((select string_agg(action || ' ' || (details ->> 'previous_status'), ', ' order by created_at, action)
           from public.audit_log where entity_id = :'period'),
          'assessment_period.approved open, assessment_period.reopened approved', 'approval and reopening are audited');

-- A finalized term locks calculation, approval and reopening.
update public.assessment_periods set status = 'submitted' where id = :'period';
insert into public.term_closures (term_id, status) values (:'term', 'closed');
select is(pg_temp.call(:'admin', p, :'period'), 'Approved results are locked because this term has been finalized.',
          p || ' refuses in a finalized term')
from unnest(array['recalculate_assessment_period', 'approve_assessment_period', 'reopen_assessment_period']) p;

select * from finish();
rollback;
