-- The support desk: who reads a ticket and its thread, who may write what (in a closed ticket only
-- the operators), and what the server keeps for itself (the school name, the role, the ticket
-- number and the activity times).
begin;
select plan(33);
select * from test_support.two_schools() \gset
insert into auth.users (email) values ('operator-' || gen_random_uuid() || '@t.test') returning id as operator \gset
insert into public.school_users (id, school_id, role, full_name) values (:'operator', null, 'platform_admin', 'Ops One');

select test_support.act_as(:'teacher_a');
select public.create_support_ticket('marks', '  Marks vanish  ', '  The saved marks are gone.  ', 'urgent', '/marks',
                                    'A name the client made up', '{"route": "/marks"}') ->> 'id' as ticket \gset
select results_eq(
  format('select ticket_number ~ ''^VEL-[0-9]{6}$'', school_id, subject, description, role_snapshot, '
         'school_name_snapshot, status, priority from public.support_tickets where id = %L', :'ticket'),
  format('values (true, %L::uuid, ''Marks vanish'', ''The saved marks are gone.'', ''teacher'', ''Asante Basic'', '
         '''open'', ''urgent'')', :'school_a'),
  'the ticket keeps the trimmed texts, the caller''s role and the school''s own name');
select is((select message from public.support_messages where ticket_id = :'ticket'), 'The saved marks are gone.',
          'the description opens the thread');

select is(test_support.outcome(format('select public.create_support_ticket(%L, %L, %L, %L, null, null, %L)',
                                      category, subject, description, priority, diagnostics)), outcome, why)
from (values
  ('billing', 'Subject', 'Description', 'normal', '{}'::jsonb, 'P0001: Choose a support category.', 'an unknown category'),
  ('other', 'Subject', 'Description', 'high', '{}', 'P0001: Support priority must be normal or urgent.', 'an unknown priority'),
  ('other', ' ab ', 'Description', 'normal', '{}', 'P0001: Support subject must be 3 to 160 characters.',
   'two characters of subject after trimming'),
  ('other', repeat('s', 161), 'Description', 'normal', '{}', 'P0001: Support subject must be 3 to 160 characters.',
   'a subject of 161 characters'),
  ('other', 'abc', ' abcd ', 'normal', '{}', 'P0001: Support description must be 5 to 4000 characters.',
   'four characters of description'),
  ('other', 'abc', 'abcde', 'normal', '[1]', 'P0001: Support diagnostics must be a small JSON object.',
   'diagnostics that are no object'),
  ('other', 'abc', 'abcde', 'normal', jsonb_build_object('x', repeat('x', 5000)),
   'P0001: Support diagnostics must be a small JSON object.', 'oversized diagnostics'))
  as t(category, subject, description, priority, diagnostics, outcome, why);

select is(test_support.outcome(format('select public.post_support_message(%L, ''secret'', true)', :'ticket')),
          '42501: Only Velmora Support can add internal notes.', 'a school user cannot add an internal note');
select is(test_support.outcome(format('select public.update_support_ticket(%L, ''resolved'', ''normal'', null)', :'ticket')),
          '42501: Only Velmora Support can manage support tickets.', 'the raiser cannot change the status');
select is(test_support.outcome(format('select public.reopen_support_ticket(%L)', :'ticket')),
          'P0001: Only a resolved or closed support ticket can be reopened.', 'an open ticket is not reopened');
select is(test_support.outcome(format('select public.post_support_message(%L, %L, false)', :'ticket', ' ')),
          'P0001: Write a message before sending.', 'a blank message is refused');

-- The operator answers in public and adds a note for support only.
select test_support.act_as(:'operator');
select public.post_support_message(:'ticket', '  We are looking at it.  ', false);
select public.post_support_message(:'ticket', 'Teacher deleted them by mistake.', true);
select is((select count(*)::int from public.support_messages where ticket_id = :'ticket'), 3, 'operators read every message');
select is(test_support.outcome(format('select public.update_support_ticket(%L, ''open'', ''normal'', %L)', :'ticket', :'admin_a')),
          'P0001: Assign the ticket to a Velmora Support operator.', 'only an operator holds a ticket');
select is(test_support.outcome(format('select public.update_support_ticket(%L, ''done'', ''normal'', null)', :'ticket')),
          'P0001: Choose a support ticket status.', 'an unknown status');
select public.update_support_ticket(:'ticket', 'resolved', 'normal', :'operator');
select results_eq(format('select status, priority, assigned_to, resolved_at is not null, closed_at is null '
                         'from public.support_tickets where id = %L', :'ticket'),
                  format('values (''resolved'', ''normal'', %L::uuid, true, true)', :'operator'),
                  'the operator resolves, sets the priority and takes the ticket');
select is(test_support.outcome(format('select public.reopen_support_ticket(%L)', :'ticket')),
          '42501: Only the person who raised a support ticket can reopen it.', 'the operator does not reopen');

-- What the raiser reads: its ticket, the public messages (no note), and two notifications.
select test_support.act_as(:'teacher_a');
select is(array(select message from public.support_messages where ticket_id = :'ticket' order by created_at, message),
          array['The saved marks are gone.', 'We are looking at it.'], 'the raiser never reads the internal note');
select is((select count(*)::int from public.support_messages m join public.support_tickets t on t.id = m.ticket_id
           where m.internal_note), 0, 'nor through a join from the ticket');
select is(array(select title from public.notifications where entity_id = :'ticket' order by title),
          array['Support ticket updated', 'Velmora Support replied'], 'the reply and the status change notify the raiser');
select is((select full_name from public.school_users where id = :'operator'), null, 'operator names stay hidden from school users');
select lives_ok(format('select public.post_support_message(%L, %L, false)', :'ticket', 'Thanks, it works.'),
                'the raiser still replies to a resolved ticket');
select lives_ok(format('select public.reopen_support_ticket(%L)', :'ticket'), 'the raiser reopens a resolved ticket');
select results_eq(format('select status, resolved_at is null from public.support_tickets where id = %L', :'ticket'),
                  $$values ('open', true)$$, 'a reopened ticket is open again');

-- A closed ticket takes no message from its raiser until it is reopened; the operator still writes.
select test_support.act_as(:'operator');
select public.update_support_ticket(:'ticket', 'closed', 'normal', :'operator');
select test_support.act_as(:'teacher_a');
select is(test_support.outcome(format('select public.post_support_message(%L, %L, false)', :'ticket', 'One more thing')),
          'P0001: This support ticket is closed. Reopen it to add a message.', 'the raiser cannot write in a closed ticket');
select test_support.act_as(:'operator');
select lives_ok(format('select public.post_support_message(%L, %L, false)', :'ticket', 'Closing note'),
                'the operator still writes in a closed ticket');
select test_support.act_as(:'teacher_a');
select public.reopen_support_ticket(:'ticket');
select lives_ok(format('select public.post_support_message(%L, %L, false)', :'ticket', 'One more thing'),
                'the raiser writes again once it is reopened');

-- Other accounts of either school see nothing and change nothing.
select test_support.act_as(:'admin_a');
select is((select count(*)::int from public.support_tickets), 0, 'another account of the same school reads no ticket');
select test_support.act_as(:'teacher_b');
select is((select count(*)::int from public.support_tickets) + (select count(*)::int from public.support_messages), 0,
          'another school''s staff read neither tickets nor messages');
select is(test_support.outcome(format('select public.post_support_message(%L, ''hello'', false)', :'ticket')),
          '42501: You do not have permission to use this support ticket.', 'nor write in the thread');

-- A suspended school's staff raise nothing.
reset role;
update public.schools set platform_status = 'suspended' where id = :'school_a';
select test_support.act_as(:'teacher_a');
select is(test_support.outcome('select public.create_support_ticket(''other'', ''abc'', ''abcde'', ''normal'', null, null, null)'),
          '42501: This school workspace is suspended. Changes are not allowed.', 'a suspended school raises no ticket');
select test_support.act_as_anon();
select throws_ok('select public.create_support_ticket(''other'', ''abc'', ''abcde'', ''normal'', null, null, null)',
                 '42501', null, 'a caller without a session is refused');

select * from finish();
rollback;
