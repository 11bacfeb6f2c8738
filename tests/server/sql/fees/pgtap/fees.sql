-- Fee items, charges and payments: who reads and writes them, the value checks, generating
-- charges, balances, overpayment and reversal, and the refusals of the three procedures. Runs in a
-- rolled-back transaction.
begin;
select plan(60);
select * from test_support.two_schools() \gset
\set refused '42501: You do not have permission to use another school''s data.'

-- School A also has Basic 8 with Esi, and Yaw, who has left; school B has a fee item of its own.
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 8', 8) returning id as basic8 \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Esi Ɔwusu') returning id as esi \gset
insert into public.students (school_id, full_name, status) values (:'school_a', 'Yaw Ŋkansa', 'withdrawn') returning id as yaw \gset
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id) values
  (:'school_a', :'esi', :'basic8', :'year_a'), (:'school_a', :'yaw', :'class_a', :'year_a');
insert into public.fee_items (school_id, academic_year_id, name, amount)
  values (:'school_b', :'year_b', 'Tuition', 100) returning id as item_b \gset
insert into public.student_charges (school_id, student_id, fee_item_id, amount_due)
  values (:'school_b', :'learner_b', :'item_b', 100) returning id as charge_b \gset
insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method)
  values (:'school_b', :'learner_b', :'charge_b', 40, 'Cash') returning id as payment_b \gset

-- An administrator writes fee items of the own school only, never below zero.
select test_support.act_as(:'admin_a');
select is(test_support.outcome(statement), outcome, description)
from (values
  (format('insert into public.fee_items (school_id, academic_year_id, name, amount, created_by) values (%L, %L, %L, 0, %L)',
          :'school_a', :'year_a', 'Sports levy', :'admin_b'), 'done', 'a fee item of 0 is allowed'),
  (format('insert into public.fee_items (school_id, academic_year_id, name, amount) values (%L, %L, %L, -1)',
          :'school_a', :'year_a', 'Refund'),
   'P0001: A fee amount cannot be negative.', 'a negative fee item is refused in the page''s words'),
  (format('insert into public.fee_items (school_id, academic_year_id, name, amount) values (%L, %L, %L, 5)',
          :'school_a', :'year_a', '  '),
   '23514: new row for relation "fee_items" violates check constraint "fee_items_name_present"',
   'a fee item needs a name'),
  (format('insert into public.fee_items (school_id, academic_year_id, class_id, name, amount) values (%L, %L, %L, %L, 5)',
          :'school_a', :'year_a', :'class_b', 'Books'), :'refused', 'another school''s class is refused'),
  (format('insert into public.fee_items (school_id, academic_year_id, name, amount) values (%L, %L, %L, 5)',
          :'school_a', :'year_b', 'Books'), :'refused', 'another school''s year is refused'),
  (format('insert into public.fee_items (school_id, academic_year_id, name, amount) values (%L, %L, %L, 5)',
          :'school_b', :'year_b', 'Books'),
   '42501: new row violates row-level security policy for table "fee_items"', 'nor an item of another school'),
  (format('update public.fee_items set active = false where school_id = %L', :'school_b'), 'done',
   'another school''s items are out of reach'),
  (format('update public.fee_items set school_id = %L', :'school_b'),
   '42501: permission denied for table fee_items', 'an item never moves to another school'),
  (format('delete from public.fee_items where school_id = %L', :'school_a'),
   '42501: permission denied for table fee_items', 'fee items are never deleted')
) as cases (statement, outcome, description);
reset role;
select is((select array[count(*)::int, count(*) filter (where active)::int] from public.fee_items where school_id = :'school_b'),
          array[1, 1], 'school B''s item stayed as it was');
select is((select created_by from public.fee_items where name = 'Sports levy'), :'admin_a'::uuid,
          'a fee item names the administrator who wrote it, whatever it said');

reset role;
insert into public.fee_items (school_id, academic_year_id, name, amount)
  values (:'school_a', :'year_a', 'Tuition', 0.10) returning id as tuition \gset
insert into public.fee_items (school_id, academic_year_id, class_id, name, amount)
  values (:'school_a', :'year_a', :'basic8', 'Books', 0.20) returning id as books \gset
insert into public.fee_items (school_id, academic_year_id, name, amount, active)
  values (:'school_a', :'year_a', 'Old levy', 3, false) returning id as old_levy \gset

-- Who reads what: staff read the items; charges, payments and the procedures are the
-- administrators'.
create function pg_temp.visible(p_user uuid, p_table text) returns int
language plpgsql as $$
declare v_count int;
begin
  perform test_support.act_as(p_user);
  execute format('select count(*) from public.%I', p_table) into v_count;
  reset role;
  return v_count;
end $$;
select test_support.act_as(:'admin_a');
select is(public.generate_fee_charges(:'tuition'), '{"created": 2}', 'tuition charges the two active learners of the year');
select is(public.generate_fee_charges(:'tuition'), '{"created": 0}', 'generating again adds no duplicate');
select is(public.generate_fee_charges(:'books'), '{"created": 1}', 'a class''s item charges only that class');
reset role;
select is(array[pg_temp.visible(who, 'fee_items'), pg_temp.visible(who, 'student_charges'),
                pg_temp.visible(who, 'fee_payments')], counts, description)
from (values
  (:'admin_a'::uuid, array[4, 3, 0], 'the administrator reads the school''s items and charges'),
  (:'teacher_a', array[4, 0, 0], 'a teacher reads the items, not the charges'),
  (:'class_teacher_a', array[4, 0, 0], 'so does a class teacher'),
  (:'admin_b', array[1, 1, 1], 'the other school''s administrator reads only its own')
) as cases (who, counts, description);
select is((select string_agg(s.full_name || ' ' || c.amount_due || ' ' || c.status, ', ' order by s.full_name, c.amount_due)
           from public.student_charges c join public.students s on s.id = c.student_id where c.school_id = :'school_a'),
          'Ama Mensah 0.10 open, Esi Ɔwusu 0.10 open, Esi Ɔwusu 0.20 open',
          'each charge is the item''s amount, open; the learner who left is not charged');

-- A charged item keeps its amount, which its charges were billed at; anything else of it may change.
select test_support.act_as(:'admin_a');
select is(test_support.outcome(statement), outcome, description)
from (values
  (format('update public.fee_items set amount = 0.15 where id = %L', :'tuition'),
   'P0001: The amount of a fee item cannot change once learners have been charged for it.',
   'the amount of a charged item is refused'),
  (format('update public.fee_items set amount = 0.10, name = %L, active = false where id = %L', 'School fees', :'tuition'),
   'done', 'its name and switch change, its amount given unchanged'),
  (format('update public.fee_items set amount = 4, active = true where id = %L', :'old_levy'), 'done',
   'an item without charges takes a new amount'),
  (format('update public.fee_items set amount = -4 where id = %L', :'old_levy'),
   'P0001: A fee amount cannot be negative.', 'but never a negative one')
) as cases (statement, outcome, description);
reset role;
update public.fee_items set name = 'Tuition' where id = :'tuition';
select is((select string_agg(name || ' ' || amount || ' ' || active, ', ' order by name) from public.fee_items
           where id in (:'tuition', :'old_levy')), 'Old levy 4.00 true, Tuition 0.10 false', 'read back');
update public.fee_items set active = true where id = :'tuition';
update public.fee_items set active = false where id = :'old_levy';

select id as ama_tuition from public.student_charges where student_id = :'learner_a' and fee_item_id = :'tuition' \gset
select id as esi_tuition from public.student_charges where student_id = :'esi' and fee_item_id = :'tuition' \gset
select id as esi_books from public.student_charges where student_id = :'esi' and fee_item_id = :'books' \gset

-- Payments: above zero, against a charge of the same learner and school, posted whatever was sent.
select test_support.act_as(:'admin_a');
select is(test_support.outcome(statement), outcome, description)
from (values
  (format('insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method) values (%L, %L, %L, 0, %L)',
          :'school_a', :'learner_a', :'ama_tuition', 'Cash'),
   'P0001: A payment must be more than 0.00.', 'a payment of zero is refused in the page''s words'),
  (format('insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method) values (%L, %L, %L, -5, %L)',
          :'school_a', :'learner_a', :'ama_tuition', 'Cash'),
   'P0001: A payment must be more than 0.00.', 'a negative payment is refused in the page''s words'),
  (format('insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method) values (%L, %L, %L, 0.004, %L)',
          :'school_a', :'learner_a', :'ama_tuition', 'Cash'),
   'P0001: A payment must be more than 0.00.', 'an amount that rounds to zero is refused in the page''s words'),
  (format('insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method) values (%L, %L, %L, 1, %L)',
          :'school_a', :'learner_a', :'ama_tuition', 'Cheque'),
   '23514: new row for relation "fee_payments" violates check constraint "fee_payments_payment_method_check"',
   'only the four payment methods'),
  (format('insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method) values (%L, %L, %L, 1, %L)',
          :'school_a', :'learner_a', :'esi_books', 'Cash'),
   'P0001: Choose a fee charge of this learner.', 'another learner''s charge is refused'),
  (format('insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method) values (%L, %L, %L, 1, %L)',
          :'school_a', :'learner_b', :'charge_b', 'Cash'), :'refused', 'another school''s learner is refused'),
  (format('insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method, reference) values (%L, %L, %L, 1, %L, %L)',
          :'school_a', :'learner_a', :'ama_tuition', 'Cash', repeat('x', 121)),
   '23514: new row for relation "fee_payments" violates check constraint "fee_payments_reference_length"',
   'a reference is at most 120 characters'),
  (format('update public.fee_payments set amount = 1 where id = %L', :'payment_b'),
   '42501: permission denied for table fee_payments', 'payments are never changed by a client'),
  (format('delete from public.fee_payments where id = %L', :'payment_b'),
   '42501: permission denied for table fee_payments', 'nor deleted')
) as cases (statement, outcome, description);

insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method, status, recorded_by)
  values (:'school_a', :'esi', :'esi_tuition', 0.30, 'Mobile', 'reversed', :'admin_b') returning id as esi_paid \gset
select is((select array[status, reversed_by::text, recorded_by::text] from public.fee_payments where id = :'esi_paid'),
          array['posted', null, :'admin_a'], 'a payment enters posted, recorded by the caller');
insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method)
  values (:'school_a', :'learner_a', :'ama_tuition', 0.04, 'Cash') returning id as ama_part \gset
insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method)
  values (:'school_a', :'learner_a', :'ama_tuition', 0.06, 'Bank') returning id as ama_rest \gset

-- Balances of the year: 0.10 + 0.20 paid by 0.30 is exactly cleared; an overpayment is a credit.
select is(public.school_fee_balances(:'school_a', :'year_a'),
          jsonb_build_array(
            jsonb_build_object('student_id', :'learner_a'::uuid, 'full_name', 'Ama Mensah', 'student_code',
                               (select student_code from public.students where id = :'learner_a'),
                               'amount_due', 0.10, 'amount_paid', 0.10, 'balance', 0.00),
            jsonb_build_object('student_id', :'esi'::uuid, 'full_name', 'Esi Ɔwusu', 'student_code',
                               (select student_code from public.students where id = :'esi'),
                               'amount_due', 0.30, 'amount_paid', 0.30, 'balance', 0.00)),
          'two partial payments and one payment for two charges each clear to exactly 0');
select is((select string_agg(status, ',' order by amount_due) from public.student_charges where student_id = :'learner_a'),
          'paid', 'a charge covered by its payments reads paid');
select is((select string_agg(status, ',' order by amount_due) from public.student_charges where student_id = :'esi'),
          'paid,open', 'an overpaid charge is paid, the unpaid one stays open');
select is(public.school_fee_balances(:'school_a', null), public.school_fee_balances(:'school_a', :'year_a'),
          'without a year every year counts');
insert into public.fee_payments (school_id, student_id, charge_id, amount, payment_method)
  values (:'school_a', :'learner_a', :'ama_tuition', 99999999.99, 'Bank') returning id as ama_over \gset
select is(public.school_fee_balances(:'school_a', :'year_a') -> 0 ->> 'balance', '-99999999.99',
          'an overpayment leaves a credit, summed exactly');

-- Reversal: once, by an administrator of the payment's school.
select lives_ok(format('select public.reverse_fee_payment(%L)', :'ama_over'), 'a posted payment is reversed');
select is((select array[status, (reversed_by = :'admin_a')::text, (reversed_at is not null)::text]
           from public.fee_payments where id = :'ama_over'),
          array['reversed', 'true', 'true'], 'the row stays, marked reversed with who and when');
select is(public.school_fee_balances(:'school_a', :'year_a') -> 0 ->> 'balance', '0.00',
          'a reversed payment no longer counts');
select lives_ok(format('select public.reverse_fee_payment(%L)', :'ama_part'), 'a part payment is reversed');
select is((select status from public.student_charges where id = :'ama_tuition'), 'open',
          'a charge no longer covered reads open again');

-- A learner charged for the year who is no longer enrolled in it keeps the debt in the year's
-- balances.
reset role;
delete from public.student_enrolments where student_id = :'esi' and academic_year_id = :'year_a';
select test_support.act_as(:'admin_a');
select is((select string_agg((b ->> 'full_name') || ' ' || (b ->> 'balance'), ', ')
           from jsonb_array_elements(public.school_fee_balances(:'school_a', :'year_a')) b),
          'Ama Mensah 0.04, Esi Ɔwusu 0.00', 'a learner charged for the year but no longer enrolled in it is listed');
reset role;
select is((select count(*)::int from public.audit_log where school_id = :'school_a' and action = 'fees.payment_reversed'),
          2, 'each reversal is in the school''s history');

-- The refusals of the procedures.
create function pg_temp.call(p_user uuid, p_statement text) returns text
language plpgsql as $$
declare v_outcome text;
begin
  perform test_support.act_as(p_user);
  v_outcome := test_support.outcome(p_statement);
  reset role;
  return v_outcome;
end $$;
reset role;
select is(pg_temp.call(who, statement), outcome, description)
from (values
  (:'admin_a'::uuid, format('select public.reverse_fee_payment(%L)', :'ama_over'),
   'P0001: This payment has already been reversed.', 'a payment is reversed only once'),
  (:'admin_a', format('select public.reverse_fee_payment(%L)', :'payment_b'), :'refused',
   'another school''s payment is refused'),
  (:'admin_a', format('select public.reverse_fee_payment(%L)', gen_random_uuid()), :'refused',
   'so is a payment that does not exist'),
  (:'teacher_a', format('select public.reverse_fee_payment(%L)', :'ama_rest'),
   'P0001: Only a school administrator can reverse fee payments.', 'a teacher cannot reverse a payment'),
  (:'admin_a', format('select public.generate_fee_charges(%L)', :'item_b'), :'refused',
   'another school''s fee item is refused'),
  (:'admin_a', format('select public.generate_fee_charges(%L)', :'old_levy'),
   'P0001: This fee item is inactive.', 'an inactive fee item charges nobody'),
  (:'class_teacher_a', format('select public.generate_fee_charges(%L)', :'tuition'),
   'P0001: Only a school administrator can generate fee charges.', 'a class teacher cannot generate charges'),
  (:'admin_a', format('select public.school_fee_balances(%L, %L)', :'school_b', :'year_b'), :'refused',
   'another school''s balances are refused'),
  (:'admin_a', format('select public.school_fee_balances(%L, null)', :'school_b'), :'refused',
   'also without a year'),
  (:'admin_a', format('select public.school_fee_balances(%L, %L)', :'school_a', :'year_b'), :'refused',
   'and with another school''s year'),
  (:'teacher_a', format('select public.school_fee_balances(%L, %L)', :'school_a', :'year_a'),
   'P0001: Only a school administrator can view fee balances.', 'a teacher cannot read balances')
) as cases (who, statement, outcome, description);
select is((select status from public.fee_payments where id = :'payment_b'), 'posted',
          'the other school''s payment is untouched');
select is((select count(*)::int from public.student_charges where fee_item_id = :'item_b'), 1,
          'and its item charged nobody of school A');

select test_support.act_as_anon();
select is(test_support.outcome(format('select public.school_fee_balances(%L, null)', :'school_a')),
          '42501: permission denied for function school_fee_balances', 'signed out, nothing runs');
reset role;

select * from finish();
rollback;
