-- Staff pay: who reads and writes compensation and runs, PAYE on the default bands, generating a
-- run, the moves of a run as a state machine, and changing an entry's deductions. Runs in a
-- rolled-back transaction.
begin;
select plan(71);
select * from test_support.two_schools() \gset
\set refused '42501: You do not have permission to use another school''s data.'

-- School B has a draft run with an entry of its own.
insert into public.payroll_runs (school_id, label, period_start, period_end)
  values (:'school_b', 'June 2026', '2026-06-01', '2026-06-30') returning id as run_b \gset
insert into public.payroll_entries (school_id, payroll_run_id, staff_user_id, basic_salary, gross_salary, net_salary)
  values (:'school_b', :'run_b', :'teacher_b', 900, 900, 900) returning id as entry_b \gset

-- PAYE on a chargeable income of one pay period: each band edge of a month, and weekly and
-- biweekly pay with 12/52 and 12/26 of every band.
select is(velmora_private.paye(:'school_a', income, frequency), tax, frequency || ' ' || income)
from (values
  (0::numeric, 'monthly', 0.00::numeric), (490, 'monthly', 0.00), (490.01, 'monthly', 0.00),
  (600, 'monthly', 5.50), (730, 'monthly', 18.50), (3896.67, 'monthly', 572.67),
  (19896.67, 'monthly', 4572.67), (50416.67, 'monthly', 13728.67), (60416.67, 'monthly', 17228.67),
  (113.08, 'weekly', 0.00), (200, 'weekly', 9.79), (1000, 'weekly', 157.35),
  (226.15, 'biweekly', 0.00), (1000, 'biweekly', 124.58), (5000, 'biweekly', 1064.69)
) as cases (income, frequency, tax);

-- Compensation: an administrator of the staff member's school writes it, never below zero.
select test_support.act_as(:'admin_a');
select is(test_support.outcome(statement), outcome, description)
from (values
  (format('insert into public.staff_compensation (staff_user_id, school_id, basic_salary, housing_allowance, transport_allowance)
           values (%L, %L, 3000, 500, 200)', :'admin_a', :'school_a'), 'done', 'a monthly pay set-up'),
  (format('insert into public.staff_compensation (staff_user_id, school_id, basic_salary, pay_frequency)
           values (%L, %L, 1000, %L)', :'teacher_a', :'school_a', 'weekly'), 'done', 'a weekly one'),
  (format('insert into public.staff_compensation (staff_user_id, school_id, basic_salary)
           values (%L, %L, 2000)', :'class_teacher_a', :'school_a'), 'done', 'and one of a staff member who will leave'),
  (format('insert into public.staff_compensation (staff_user_id, school_id, basic_salary)
           values (%L, %L, 2000)', :'teacher_b', :'school_a'), :'refused', 'another school''s staff member is refused'),
  (format('insert into public.staff_compensation (staff_user_id, school_id, basic_salary)
           values (%L, %L, 2000)', :'teacher_b', :'school_b'),
   '42501: new row violates row-level security policy for table "staff_compensation"', 'so is another school'),
  (format('update public.staff_compensation set basic_salary = -1 where staff_user_id = %L', :'admin_a'),
   '23514: new row for relation "staff_compensation" violates check constraint "staff_compensation_basic_salary_check"',
   'a salary is never below zero'),
  (format('update public.staff_compensation set school_id = %L where staff_user_id = %L', :'school_b', :'admin_a'),
   :'refused', 'a set-up never moves school'),
  (format('delete from public.staff_compensation where staff_user_id = %L', :'admin_a'),
   '42501: permission denied for table staff_compensation', 'set-ups are switched off, not deleted'),
  (format('insert into public.payroll_entries (school_id, payroll_run_id, staff_user_id) values (%L, %L, %L)',
          :'school_a', :'run_b', :'admin_a'),
   '42501: permission denied for table payroll_entries', 'entries are the procedures''')
) as cases (statement, outcome, description);

-- A run a client creates is a draft without totals, whatever it sent.
insert into public.payroll_runs (school_id, label, period_start, period_end, status)
  values (:'school_a', 'June 2026', '2026-06-01', '2026-06-30', 'paid') returning id as run_a \gset
select is((select array[status, total_net::text, created_by::text] from public.payroll_runs where id = :'run_a'),
          array['draft', '0.00', :'admin_a'], 'a new run is a draft of the caller');
reset role;
insert into public.staff_profiles (staff_user_id, school_id, status) values (:'class_teacher_a', :'school_a', 'inactive');

-- Generating: one entry per active set-up of staff not inactive, every amount in cents.
select test_support.act_as(:'admin_a');
select lives_ok(format('select public.generate_payroll_run(%L)', :'run_a'), 'the administrator generates the run');
select lives_ok(format('select public.generate_payroll_run(%L)', :'run_a'), 'and again, replacing its entries');
select is((select array_agg(array[gross_salary, ssnit_employee, paye_tax, total_deductions, net_salary,
                                  ssnit_employer, total_employer_cost] order by gross_salary desc)
           from public.payroll_entries where payroll_run_id = :'run_a'),
          array[array[3700.00, 165.00, 509.38, 674.38, 3025.62, 390.00, 4090.00],
                array[1000.00, 55.00, 143.60, 198.60, 801.40, 130.00, 1130.00]]::numeric[],
          'monthly and weekly pay: SSNIT on basic, PAYE on gross less SSNIT; the inactive member is left out');
select is((select array[total_gross, total_deductions, total_net, total_employer_cost] from public.payroll_runs where id = :'run_a'),
          array[4700.00, 872.98, 3827.02, 5220.00]::numeric[], 'the run''s totals are its entries''');
select id as entry_a from public.payroll_entries where payroll_run_id = :'run_a' and staff_user_id = :'teacher_a' \gset

-- Changing an entry: the checks come before the write.
select is(test_support.outcome(statement), outcome, description)
from (values
  (format('select public.update_payroll_entry(%L, 55, 143.6, -1, null)', :'entry_a'),
   'P0001: Deductions cannot be negative.', 'a negative deduction is refused'),
  (format('select public.update_payroll_entry(%L, 55, 143.6, null, null)', :'entry_a'),
   'P0001: Deductions cannot be negative.', 'so is a missing one'),
  (format('select public.update_payroll_entry(%L, 1, 1, 1, null)', :'entry_b'), :'refused',
   'another school''s entry is refused'),
  (format('select public.update_payroll_entry(%L, 1, 1, 1, null)', gen_random_uuid()), :'refused',
   'so is an entry that does not exist'),
  (format('select public.update_payroll_entry(%L, 500, 499.99, 0.02, null)', :'entry_a'),
   'P0001: Deductions cannot add up to more than the gross pay of GHS 1,000.00.',
   'deductions above the gross pay are refused'),
  (format('select public.update_payroll_entry(%L, 0, 0, 50000, null)', :'entry_a'),
   'P0001: Deductions cannot add up to more than the gross pay of GHS 1,000.00.', 'however they are made up'),
  (format('select public.update_payroll_entry(%L, 500, 499.99, 0.01, null)', :'entry_a'), 'done',
   'deductions of the whole gross pay leave a net pay of 0')
) as cases (statement, outcome, description);
select is((select array[total_deductions, net_salary] from public.payroll_entries where id = :'entry_a'),
          array[1000.00, 0.00]::numeric[], 'read back');
reset role;
select is(test_support.outcome(format('update public.payroll_entries set net_salary = -0.01 where id = %L', :'entry_b')),
          '23514: new row for relation "payroll_entries" violates check constraint "payroll_entries_net_not_negative"',
          'no writer stores a negative net pay');
select test_support.act_as(:'admin_a');
reset role;
select is((select array[ssnit_employee, paye_tax, other_deductions, net_salary] from public.payroll_entries where id = :'entry_b'),
          array[0, 0, 0, 900]::numeric[], 'the other school''s entry is unchanged');
select test_support.act_as(:'admin_a');
select lives_ok(format('select public.update_payroll_entry(%L, 55, 143.6, 50.005, %L)', :'entry_a', '  Loan  '),
                'an entry of a draft run takes new deductions');
select is((select array[other_deductions::text, total_deductions::text, net_salary::text, note] from public.payroll_entries where id = :'entry_a'),
          array['50.01', '248.61', '751.39', 'Loan'], 'rounded to cents, with its totals and a trimmed note');
select is((select total_net from public.payroll_runs where id = :'run_a'), 3777.01::numeric, 'and the run''s totals');

-- The moves of a run from each status: the one allowed move, every other refused and changing
-- nothing.
create function pg_temp.move(p_run uuid, p_admin uuid, p_status text, p_move text) returns text
language plpgsql as $$
declare
  v_outcome text;
begin
  reset role;
  update public.payroll_runs set status = p_status where id = p_run;
  perform test_support.act_as(p_admin);
  v_outcome := test_support.outcome(format('select public.%I(%L)', p_move, p_run));
  reset role;
  return v_outcome || ' -> ' || (select status from public.payroll_runs where id = p_run);
end $$;
reset role;
select is(pg_temp.move(:'run_a', :'admin_a', status, move), outcome, status || ', ' || move)
from (values
  ('draft', 'approve_payroll_run', 'done -> approved'),
  ('draft', 'mark_payroll_run_paid', 'P0001: This payroll run cannot be marked paid in its current status. -> draft'),
  ('draft', 'reopen_payroll_run', 'P0001: This payroll run cannot be reopened in its current status. -> draft'),
  ('draft', 'void_payroll_run', 'done -> void'),
  ('approved', 'approve_payroll_run', 'P0001: This payroll run cannot be approved in its current status. -> approved'),
  ('approved', 'mark_payroll_run_paid', 'done -> paid'),
  ('approved', 'reopen_payroll_run', 'done -> draft'),
  ('approved', 'void_payroll_run', 'P0001: This payroll run cannot be voided in its current status. -> approved'),
  ('approved', 'generate_payroll_run', 'P0001: Only draft payroll runs can be generated. -> approved'),
  ('paid', 'mark_payroll_run_paid', 'P0001: This payroll run cannot be marked paid in its current status. -> paid'),
  ('paid', 'reopen_payroll_run', 'P0001: This payroll run cannot be reopened in its current status. -> paid'),
  ('paid', 'void_payroll_run', 'P0001: This payroll run cannot be voided in its current status. -> paid'),
  ('void', 'approve_payroll_run', 'P0001: This payroll run cannot be approved in its current status. -> void'),
  ('void', 'reopen_payroll_run', 'P0001: This payroll run cannot be reopened in its current status. -> void')
) as cases (status, move, outcome);

-- A run holding a negative net pay (stored before net pay was checked) is neither approved nor
-- paid. The check is lifted for the moment it takes to store one.
savepoint negative_net;
alter table public.payroll_entries drop constraint payroll_entries_net_not_negative;
update public.payroll_entries set other_deductions = 50000, total_deductions = 50198.60, net_salary = -49198.60
  where id = :'entry_a';
select pg_temp.move(:'run_a', :'admin_a', 'draft', 'approve_payroll_run') as approve_negative,
       pg_temp.move(:'run_a', :'admin_a', 'approved', 'mark_payroll_run_paid') as pay_negative \gset
rollback to savepoint negative_net;
select is(array[:'approve_negative', :'pay_negative'],
          array['P0001: This payroll run cannot be approved while an entry''s deductions are more than its gross pay. -> draft',
                'P0001: This payroll run cannot be marked paid while an entry''s deductions are more than its gross pay. -> approved'],
          'a run with a negative net pay is neither approved nor marked paid');

-- Entries of a run that is not a draft stay as they are; a run without entries is not approved.
update public.payroll_runs set status = 'paid' where id = :'run_a';
select test_support.act_as(:'admin_a');
select is(test_support.outcome(format('select public.update_payroll_entry(%L, 0, 0, 0, null)', :'entry_a')),
          'P0001: Only entries of a draft payroll run can be changed.', 'a paid run''s entries are locked');
insert into public.payroll_runs (school_id, label, period_start, period_end)
  values (:'school_a', 'July 2026', '2026-07-01', '2026-07-31') returning id as empty_run \gset
select is(test_support.outcome(format('select public.approve_payroll_run(%L)', :'empty_run')),
          'P0001: Generate the payroll before approving it.', 'a run without entries is not approved');
reset role;

-- Who reaches the runs: the administrators of the school only.
create function pg_temp.call(p_user uuid, p_statement text) returns text
language plpgsql as $$
declare v_outcome text;
begin
  perform test_support.act_as(p_user);
  v_outcome := test_support.outcome(p_statement);
  reset role;
  return v_outcome;
end $$;
select is(pg_temp.call(who, statement), outcome, description)
from (values
  (:'admin_a'::uuid, format('select public.generate_payroll_run(%L)', :'run_b'), :'refused',
   'another school''s run is not generated'),
  (:'admin_a', format('select public.void_payroll_run(%L)', :'run_b'), :'refused', 'nor voided'),
  (:'teacher_a', format('select public.generate_payroll_run(%L)', :'empty_run'),
   'P0001: Only a school administrator can generate payroll.', 'a teacher cannot generate a run'),
  (:'teacher_a', format('select public.approve_payroll_run(%L)', :'empty_run'),
   'P0001: Only a school administrator can change payroll runs.', 'nor move one'),
  (:'teacher_a', format('select public.update_payroll_entry(%L, 0, 0, 0, null)', :'entry_a'),
   'P0001: Only a school administrator can change payroll entries.', 'nor change an entry'),
  (:'teacher_a', format('insert into public.payroll_runs (school_id, label, period_start, period_end) values (%L, %L, %L, %L)',
                        :'school_a', 'x', '2026-01-01', '2026-01-31'),
   '42501: new row violates row-level security policy for table "payroll_runs"', 'nor create one')
) as cases (who, statement, outcome, description);
select is((select status from public.payroll_runs where id = :'run_b'), 'draft', 'the other school''s run is untouched');

create function pg_temp.visible(p_user uuid) returns int[]
language plpgsql as $$
declare v_counts int[];
begin
  perform test_support.act_as(p_user);
  select array[(select count(*)::int from public.staff_compensation), (select count(*)::int from public.payroll_runs),
               (select count(*)::int from public.payroll_entries)] into v_counts;
  reset role;
  return v_counts;
end $$;
select is(pg_temp.visible(who), counts, description)
from (values
  (:'admin_a'::uuid, array[3, 2, 2], 'the administrator reads the school''s pay'),
  (:'teacher_a', array[0, 0, 0], 'a teacher reads none of it, not even the own pay'),
  (:'admin_b', array[0, 1, 1], 'the other school''s administrator reads only its own')
) as cases (who, counts, description);
select is((select count(*)::int from public.audit_log where school_id = :'school_a' and action like 'payroll.%'),
          8, 'every generation, change and move is in the school''s history');

select test_support.act_as_anon();
select is(test_support.outcome(format('select public.generate_payroll_run(%L)', :'run_a')),
          '42501: permission denied for function generate_payroll_run', 'signed out, nothing runs');
reset role;

select * from finish();
rollback;
