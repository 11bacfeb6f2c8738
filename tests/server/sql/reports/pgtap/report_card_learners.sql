-- The learners of the report card's term read in one call with the choice of the term: which
-- term a day gives, the learners of its year, and that another school's administrator, an
-- inactive teacher and an anonymous caller read nothing. Runs in a rolled-back transaction.
begin;
select plan(7);
\ir ../../assessment/sample_school.sql

update public.terms set start_date = '2026-09-08', end_date = '2026-12-18' where id = :'term';
update public.terms set start_date = '2027-01-12', end_date = '2027-04-09' where id = :'term2';

-- The term of each day: one running that day (its last day included), else the first of the
-- term list, whose latest start comes first within the year.
select is(pg_temp.as_user_value(:'admin', format(
            'select public.velmora_report_card_learners(null, %L) ->> ''term_id''', c.day)),
          c.term::text, c.why)
from (values ('2026-12-18'::date, :'term'::uuid, 'a term''s last day is still the term'),
             ('2027-02-01', :'term2', 'a day of the second term'),
             ('2026-12-25', :'term2', 'a holiday gives the first term of the list')) c(day, term, why);

select is((select string_agg(l #>> '{students,full_name}' || ' ' || (l #>> '{classes,name}'), ', '
                             order by l ->> 'student_id' desc)
           from jsonb_array_elements(pg_temp.as_user_value(:'admin', format(
                  'select public.velmora_report_card_learners(%L, %L) -> ''learners''', :'term2', '2026-10-01'))::jsonb) l),
          (select string_agg(s.full_name || ' Basic 7', ', ' order by s.id desc)
           from public.students s where s.school_id = :'school'),
          'a chosen term gives every learner of its year with their class');

select is(pg_temp.as_user_value(c.account, format('select public.velmora_report_card_learners(%L, %L)::text',
                                                  :'term', '2026-10-01'))::jsonb,
          jsonb_build_object('term_id', null, 'learners', '[]'::jsonb), c.why)
from (values (:'admin_b'::uuid, 'another school''s administrator reads nothing'),
             (:'inactive', 'an inactive teacher reads nothing')) c(account, why);

select test_support.act_as_anon();
select throws_ok(format('select public.velmora_report_card_learners(%L, %L)', :'term', '2026-10-01'),
                 '42501', null, 'a caller who is not signed in may not call it');
select set_config('role', 'none', true);

select * from finish();
rollback;
