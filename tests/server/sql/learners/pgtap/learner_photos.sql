-- Learner photos: who may write the objects of student-photos, and which references a learner row
-- may hold, through the class teacher's procedure and through the administrator's own writes.
begin;
select plan(36);
\ir ../fixture/schools.sql

create function pg_temp.photo(p_school uuid, p_learner uuid, p_name text default '1700000000000.jpg') returns text
language sql as $$ select p_school || '/' || p_learner || '/' || p_name $$;
create function pg_temp.put_photo(p_name text) returns void
language sql as $$
  insert into storage.objects (bucket_id, name, content_type, size, content_sha256)
  values ('student-photos', p_name, 'image/jpeg', 3, 'abc')
$$;
create function pg_temp.set_photo(p_class uuid, p_year uuid, p_learner uuid, p_path text) returns void
language sql as $$ select public.velmora_set_class_learner_photo(p_class, p_year, p_learner, p_path) $$;

-- Objects: the class teacher writes photos only for learners of its current-year, active classes
-- with learner management.
select test_support.act_as(:'teacher_a');
select lives_ok(format('select pg_temp.put_photo(%L)', pg_temp.photo(:'school_a', :'kofi')),
                'the class teacher uploads a photo of a learner of its class');
select throws_ok(format('select pg_temp.put_photo(%L)', p.path), '42501', null, p.why)
  from (values (pg_temp.photo(:'school_a', :'yaw'), 'not of a learner of its past year''s class'),
               (pg_temp.photo(:'school_a', :'abena'), 'nor of its archived class'),
               (pg_temp.photo(:'school_a', :'esi'), 'nor where learner management is off'),
               (pg_temp.photo(:'school_b', :'kofi'), 'nor into another school''s folder'),
               (pg_temp.photo(:'school_a', :'kofi', '../x.jpg'), 'nor under a name of another form'))
       as p(path, why);
reset role;
-- Photos that were uploaded earlier, as the administrator may do.
select pg_temp.put_photo(pg_temp.photo(:'school_a', p.learner)) from (values (:'yaw'::uuid), (:'abena'), (:'esi')) as p(learner);
select test_support.act_as(:'teacher_a');
with changed as (update storage.objects set size = 4 where bucket_id = 'student-photos' returning 1)
select is((select count(*) from changed)::int, 1, 'an overwrite reaches only its own class''s photo');
reset role;
select is((select count(*) from storage.objects where bucket_id = 'student-photos' and size = 4)::int, 1,
          'the other photos are untouched');
select test_support.act_as(:'teacher_a');
with removed as (delete from storage.objects where bucket_id = 'student-photos' returning 1)
select is((select count(*) from removed)::int, 1, 'and so does a removal');
reset role;
select is((select count(*) from storage.objects where bucket_id = 'student-photos')::int, 3,
          'the past year''s, archived and locked classes'' photos stay');

select test_support.act_as(:'admin_a');
select lives_ok(format('select pg_temp.put_photo(%L)', pg_temp.photo(:'school_a', :'yaw', '1700000000001.png')),
                'the administrator uploads a photo of any learner of the school');
select test_support.act_as(:'admin_b');
select throws_ok(format('select pg_temp.put_photo(%L)', pg_temp.photo(:'school_a', :'kofi')), '42501', null,
                 'another school''s administrator cannot');
select is((select count(*) from storage.objects where bucket_id = 'student-photos')::int, 0, 'nor read A''s photos');
select test_support.act_as(:'teacher_a2');
select throws_ok(format('select pg_temp.put_photo(%L)', pg_temp.photo(:'school_a', :'kofi')), '42501', null,
                 'a teacher of no class cannot');
reset role;

-- The class teacher's procedure attaches only an uploaded object of the learner's own folder.
select pg_temp.put_photo(pg_temp.photo(:'school_a', p.learner)) from (values (:'kofi'::uuid), (:'ama')) as p(learner);
select test_support.act_as(:'teacher_a');
select throws_ok(format('select pg_temp.set_photo(%L, %L, %L, %L)', :'class_1', :'year_1', :'kofi', p.path),
                 'P0001', 'Upload a photo for this learner before attaching it.', p.why)
  from (values (pg_temp.photo(:'school_a', :'kofi', '../' || :'ama' || '/1700000000000.jpg'), 'a path with ..'),
               (pg_temp.photo(:'school_b', :'kofi'), 'another school''s folder'),
               (pg_temp.photo(:'school_a', :'ama'), 'another learner''s photo'),
               ('/' || pg_temp.photo(:'school_a', :'kofi'), 'a leading slash'),
               (pg_temp.photo(:'school_a', :'kofi', 'photo.jpg'), 'a name the application never writes'),
               (pg_temp.photo(:'school_a', :'kofi', '1700000000009.jpg'), 'an object never uploaded'),
               ('https://example.test/kofi.jpg', 'a web address')) as p(path, why);
select lives_ok(format('select pg_temp.set_photo(%L, %L, %L, %L)', :'class_1', :'year_1', :'kofi', pg_temp.photo(:'school_a', :'kofi')),
                'the uploaded photo is attached');
reset role;
select is((select photo_url from public.students where id = :'kofi'), pg_temp.photo(:'school_a', :'kofi'),
          'the learner holds its photo path');
select test_support.act_as(:'teacher_a');
select throws_ok(format('select pg_temp.set_photo(%L, %L, %L, null)', c.class, c.year, c.learner), 'P0001', c.refusal, c.why)
  from (values (:'class_4'::uuid, :'year_1'::uuid, :'abena'::uuid, 'Learner photo access is unavailable for this class.',
                'an archived class takes no photo'),
               (:'class_3', :'past_year', :'yaw', 'Only an authorised class teacher can register learners in the current academic year.',
                'nor a past year''s class'),
               (:'class_2', :'year_1', :'esi', 'Your school admin must enable learner management for this assigned class.',
                'nor a class without learner management'),
               (:'class_1', :'year_1', :'esi', 'This learner is not enrolled in your assigned class.',
                'nor a learner of another class')) as c(class, year, learner, refusal, why);
select lives_ok(format('select pg_temp.set_photo(%L, %L, %L, null)', :'class_1', :'year_1', :'kofi'), 'the photo is removed');
select test_support.act_as(:'admin_b');
select throws_ok(format('select pg_temp.set_photo(%L, %L, %L, null)', :'class_1', :'year_1', :'ama'), '42501',
                 'You do not have permission to use another school''s data.', 'another school''s administrator is refused');
reset role;
select is((select photo_url from public.students where id = :'kofi'), null, 'the learner holds no photo');

-- The administrator's own writes meet the same reference rule; a learner's gender is never "".
select test_support.act_as(:'admin_a');
select throws_ok(format('update public.students set photo_url = %L where id = %L', p.path, :'ama'),
                 'P0001', 'Upload a photo for this learner before attaching it.', p.why)
  from (values (pg_temp.photo(:'school_a', :'kofi'), 'the administrator cannot give a learner another''s photo'),
               (pg_temp.photo(:'school_b', :'ama'), 'nor one of another school''s folder')) as p(path, why);
select lives_ok(format('update public.students set photo_url = %L, gender = %L where id = %L',
                       pg_temp.photo(:'school_a', :'ama'), '', :'ama'), 'but attaches the learner''s own');
select lives_ok(format('insert into public.students (school_id, full_name, gender) values (%L, %L, %L)', :'school_a', 'New', '  '),
                'a learner is added without a gender');
reset role;
select results_eq(format('select gender from public.students where school_id = %L and full_name in (%L, %L)',
                         :'school_a', 'Ama Owusu', 'New'),
                  $$values (null::text), (null::text)$$, 'a learner without a gender holds null, not an empty text');
-- A web address stored before these rules (written past the triggers here).
set local session_replication_role = replica;
update public.students set photo_url = 'https://example.test/legacy.jpg' where id = :'yaw';
set local session_replication_role = origin;
select test_support.act_as(:'admin_a');
select lives_ok(format('update public.students set photo_url = %L, full_name = %L where id = %L',
                       'https://example.test/legacy.jpg', 'Yaw K. Darko', :'yaw'),
                'a stored web address is written back unchanged');
reset role;

select * from finish();
rollback;
