-- School announcements: who reads and writes them, their life cycle, the notice and notifications
-- their publication makes, what stays fixed once published, and another school's rows and
-- references. Runs in a rolled-back transaction.
begin;
select plan(34);
select * from test_support.two_schools() \gset

create function pg_temp.draft(p_school uuid, p_audience text, p_class uuid, p_student uuid, p_status text default 'draft')
returns text
language sql as $$
  select test_support.outcome(format(
    'insert into public.school_announcements (school_id, title, message, audience_type, target_class_id, target_student_id,
                                              academic_year_id, status, created_by)
     values (%L, %L, %L, %L, %L, %L, null, %L, %L)',
    p_school, 'Parent meeting notice', 'Friday at 2 pm.', p_audience, p_class, p_student, p_status, gen_random_uuid()))
$$;

select test_support.act_as(:'admin_a');
select is(pg_temp.draft(school, audience, class, student, status), outcome, description)
from (values
  (:'school_a'::uuid, 'all', null::uuid, null::uuid, 'draft', 'done', 'an administrator saves a draft for everyone'),
  (:'school_a', 'class', :'class_a', null, 'draft', 'done', 'and one for a class'),
  (:'school_a', 'class', :'class_b', null, 'draft', '42501: You do not have permission to use another school''s data.',
   'not for another school''s class'),
  (:'school_a', 'learner', null, :'learner_b', 'draft', '42501: You do not have permission to use another school''s data.',
   'nor another school''s learner'),
  (:'school_a', 'class', null, null, 'draft',
   '23514: new row for relation "school_announcements" violates check constraint "school_announcements_check"',
   'a class announcement names its class'),
  (:'school_a', 'all', null, null, 'published', 'P0001: A new announcement starts as a draft.',
   'an announcement is not published on insert'),
  (:'school_b', 'all', null, null, 'draft',
   '42501: new row violates row-level security policy for table "school_announcements"', 'nor written for another school')
) cases(school, audience, class, student, status, outcome, description);
select is((select created_by from public.school_announcements limit 1), :'admin_a'::uuid, 'the writer is the caller');
select id as everyone from public.school_announcements where audience_type = 'all' \gset
select id as basic7 from public.school_announcements where audience_type = 'class' \gset

select test_support.act_as(:'teacher_a');
select is((select count(*)::int from public.school_announcements), 0, 'a teacher reads no announcements');
select is(test_support.outcome(format('update public.school_announcements set status = %L where id = %L', 'published', :'everyone')),
          'done', 'a teacher''s publication');
select test_support.act_as(:'admin_b');
select is(test_support.outcome(format('update public.school_announcements set status = %L where id = %L', 'published', :'everyone')),
          'done', 'and another school''s administrator''s publication by id');
select is(test_support.outcome(format('delete from public.school_announcements where id = %L and status = %L', :'everyone', 'draft')),
          'done', 'and its delete by id');
reset role;
select results_eq(format('select status, published_at is null from public.school_announcements where id = %L', :'everyone'),
                  $$values ('draft', true)$$, 'leave the draft as it was');
select is((select count(*)::int from velmora_private.device_notices), 0, 'and tell nobody');

-- The server keeps the publication time: none for a draft, the moment of publishing.
select test_support.act_as(:'admin_a');
update public.school_announcements set published_at = '2001-01-01' where id = :'basic7';
select is((select published_at from public.school_announcements where id = :'basic7'), null,
          'a draft has no publication time, whatever the writer sends');

-- Publication: one school-update notice and a notification for each member of staff.
update public.school_announcements set status = 'published', published_at = '2001-01-01' where id = :'basic7';
select is((select published_at from public.school_announcements where id = :'basic7'), now(),
          'publication is stamped with the server''s time');
reset role;
select results_eq(format($q$select school_id, audience, target_class_id, type, title, message, source_id
                            from velmora_private.device_notices$q$),
                  format($q$values (%L::uuid, 'all', %L::uuid, 'school-update', 'Parent meeting notice', 'Friday at 2 pm.', %L::uuid)$q$,
                         :'school_a', :'class_a', :'basic7'),
                  'publication stores one school update, targeted like the announcement');
select results_eq(format($q$select user_id, kind, entity_id from public.notifications order by user_id$q$),
                  format($q$select id, 'announcement', %L from public.school_users where school_id = %L order by id$q$,
                         :'basic7', :'school_a'),
                  'and a notification for each member of staff');
select test_support.act_as(:'teacher_a');
select is((select string_agg(n ->> 'title', ',') from jsonb_array_elements(public.velmora_device_notices(null)) n),
          'Parent meeting notice', 'the staff feed returns the update');

-- Once its notifications went out, a published announcement is not changed nor deleted.
select test_support.act_as(:'admin_a');
select is(test_support.outcome(format('update public.school_announcements set %s where id = %L', change, :'basic7')),
          'P0001: Only a draft announcement can be changed.', description)
from (values ('title = ''Parent meeting moved''', 'a published title is not changed'),
             ('message = ''Monday at 9 am.''', 'nor its message'),
             ('audience_type = ''all'', target_class_id = null', 'nor its audience'),
             ('published_at = now() - interval ''1 day''', 'nor its publication time'),
             ('expires_at = now() + interval ''1 day''', 'nor its expiry'),
             ('status = ''archived'', title = ''Parent meeting moved''', 'nor changed on its way to the archive'))
       as t(change, description);
select is(test_support.outcome(format('delete from public.school_announcements where id = %L', :'basic7')), 'done',
          'deleting a published announcement');
select is((select count(*)::int from public.school_announcements where id = :'basic7'), 1, 'removes nothing');

-- The life cycle.
select test_support.act_as(:'admin_a');
select is(test_support.outcome(format('update public.school_announcements set status = %L where id = %L', s, :'basic7')),
          outcome, description)
from (values ('draft', 'P0001: An announcement that is published cannot become draft.', 'a published announcement is no draft again'),
             ('archived', 'done', 'a published announcement is archived'),
             ('published', 'P0001: An announcement that is archived cannot become published.', 'an archived one stays archived'))
  cases(s, outcome, description);
select is(test_support.outcome(format('delete from public.school_announcements where id = %L and status = %L', :'basic7', 'draft')),
          'done', 'deleting a draft that is no longer one');
select is((select count(*)::int from public.school_announcements where id = :'basic7'), 1, 'removes nothing');
select is(test_support.outcome(format('update public.school_announcements set status = %L where id = %L', 'archived', :'everyone')),
          'done', 'a draft can be archived unpublished');
reset role;
select is((select count(*)::int from velmora_private.device_notices), 1, 'which tells nobody');

select * from finish();
rollback;
