-- In-app notifications: each account reads and marks only its own, and marks nothing else, and
-- not while its school is suspended; the changes of other areas that notify. Runs in a
-- rolled-back transaction.
begin;
select plan(14);
select * from test_support.two_schools() \gset

insert into public.notifications (school_id, user_id, title, kind)
values (:'school_a', :'teacher_a', 'First', 'info'), (:'school_a', :'teacher_a', 'Second', 'review'),
       (:'school_a', :'admin_a', 'For the admin', 'info');

select test_support.act_as(:'teacher_a');
select results_eq('select title from public.notifications order by title', $$values ('First'), ('Second')$$,
                  'an account reads its own notifications only');
select is(test_support.outcome(format('update public.notifications set read_at = now() where title = %L', 'First')), 'done',
          'and marks one read');
select is(test_support.outcome('update public.notifications set title = ''Changed'''),
          '42501: permission denied for table notifications', 'but changes nothing else');
select is(test_support.outcome(format('insert into public.notifications (user_id, title) values (%L, %L)', :'teacher_a', 'Mine')),
          '42501: permission denied for table notifications', 'nor writes one');
select is(test_support.outcome('delete from public.notifications'), '42501: permission denied for table notifications',
          'nor deletes one');
select test_support.act_as(:'admin_a');
select is(test_support.outcome('update public.notifications set read_at = now() where read_at is null'), 'done',
          'marking all read as another account');
reset role;
select results_eq('select title, read_at is not null from public.notifications order by title',
                  $$values ('First', true), ('For the admin', true), ('Second', false)$$,
                  'marks only that account''s notifications');

-- A suspended school's staff change nothing, their notifications included; an operator, who has
-- no school, still marks its own.
insert into auth.users (email) values ('operator-' || gen_random_uuid() || '@t.test') returning id as operator \gset
insert into public.school_users (id, school_id, role, full_name) values (:'operator', null, 'platform_admin', 'Ops One');
insert into public.notifications (school_id, user_id, title, kind) values (:'school_a', :'operator', 'Ticket', 'info');
update public.schools set platform_status = 'suspended' where id = :'school_a';
select test_support.act_as(:'teacher_a');
select is(test_support.outcome(format('update public.notifications set read_at = now() where title = %L', 'Second')),
          '42501: new row violates row-level security policy for table "notifications"',
          'a suspended school''s teacher cannot mark a notification read');
select test_support.act_as(:'operator');
select is(test_support.outcome(format('update public.notifications set read_at = now() where title = %L', 'Ticket')),
          'done', 'an operator marks one about that school read');
reset role;
update public.schools set platform_status = 'active' where id = :'school_a';

-- Submitted marks notify the administrators; approved results the period's teachers.
insert into public.assessment_schemes (school_id, name) values (:'school_a', 'Standard') returning id as scheme \gset
insert into public.assessment_periods (school_id, term_id, class_id, subject_id, scheme_id)
  values (:'school_a', :'term_a1', :'class_a', :'subject_a', :'scheme') returning id as period \gset
delete from public.notifications;
update public.assessment_periods set status = 'submitted' where id = :'period';
select results_eq('select user_id, kind, title, message from public.notifications',
                  format($q$values (%L::uuid, 'review', 'Marks submitted for review', 'Mathematics · Basic 7 (Term 1) is ready for results.')$q$,
                         :'admin_a'),
                  'submitted marks notify the administrators');
delete from public.notifications;
update public.assessment_periods set status = 'approved' where id = :'period';
select results_eq('select user_id, kind, message from public.notifications',
                  format($q$values (%L::uuid, 'success', 'The results of Mathematics · Basic 7 (Term 1) were approved.')$q$,
                         :'teacher_a'),
                  'approved results notify the teachers of the class and subject');
update public.assessment_periods set status = 'approved' where id = :'period';
select is((select count(*)::int from public.notifications), 1, 'a period that stays approved notifies nobody again');

-- A leave decision notifies the member of staff.
delete from public.notifications;
insert into public.staff_leave (school_id, staff_user_id, leave_type, start_date, end_date)
  values (:'school_a', :'teacher_a', 'annual', '2026-10-05', '2026-10-09') returning id as leave \gset
update public.staff_leave set status = 'rejected', admin_note = ' Exams week. ' where id = :'leave';
select results_eq('select user_id, kind, title, message from public.notifications',
                  format($q$values (%L::uuid, 'warning', 'Leave not approved',
                                    'Your annual leave from 05 Oct 2026 to 09 Oct 2026 was not approved. Exams week.')$q$,
                         :'teacher_a'),
                  'a declined leave request notifies its member of staff with the note');
update public.staff_leave set status = 'approved', admin_note = null where id = :'leave';
select is((select title from public.notifications where kind = 'success'), 'Leave approved', 'so does an approval');

select * from finish();
rollback;
