-- School houses: the seeded houses, the snapshot each caller reads, and assignment by an
-- administrator only, at most 500 learners of the school at a time.
begin;
select plan(13);
select * from test_support.two_schools() \gset
set constraints public.schools_houses immediate;
insert into public.students (school_id, full_name, gender) values (:'school_a', 'Ɔsei Kwame', 'Male') returning id as osei \gset
insert into public.students (school_id, full_name, status) values (:'school_a', 'Left Learner', 'withdrawn') returning id as gone \gset
select id as red from velmora_private.school_houses where school_id = :'school_a' and name = 'Red House' \gset
select id as blue from velmora_private.school_houses where school_id = :'school_a' and name = 'Blue House' \gset
select id as red_b from velmora_private.school_houses where school_id = :'school_b' and name = 'Red House' \gset
select id as green from velmora_private.school_houses where school_id = :'school_a' and name = 'Green House' \gset
select id as yellow from velmora_private.school_houses where school_id = :'school_a' and name = 'Yellow House' \gset
select student_code as learner_a_code from public.students where id = :'learner_a' \gset
select student_code as osei_code from public.students where id = :'osei' \gset

select test_support.act_as(:'teacher_a');
select is(public.velmora_house_snapshot() - 'learners' - 'classes',
          jsonb_build_object('school_name', 'Asante Basic', 'academic_year', '2026/2027', 'can_write', false,
                             'houses', jsonb_build_array(
                               jsonb_build_object('id', :'red', 'name', 'Red House', 'member_count', 0),
                               jsonb_build_object('id', :'blue', 'name', 'Blue House', 'member_count', 0),
                               jsonb_build_object('id', :'green', 'name', 'Green House', 'member_count', 0),
                               jsonb_build_object('id', :'yellow', 'name', 'Yellow House', 'member_count', 0))),
          'staff read the four seeded houses of their school, without writing');
select is(public.velmora_house_snapshot() -> 'learners',
          jsonb_build_array(
            jsonb_build_object('id', :'learner_a', 'full_name', 'Ama Mensah', 'student_code', :'learner_a_code',
                               'gender', null, 'class_id', :'class_a', 'class_name', 'Basic 7', 'house_id', null, 'house_name', null),
            jsonb_build_object('id', :'osei', 'full_name', 'Ɔsei Kwame', 'student_code', :'osei_code',
                               'gender', 'Male', 'class_id', null, 'class_name', null, 'house_id', null, 'house_name', null)),
          'the school''s active learners, with their class of the current year or none');

select is(test_support.outcome(format('select public.velmora_assign_student_houses(%L, %L)', jsonb_build_array(:'osei'), :'red')),
          'P0001: Only a school administrator can assign school houses.', 'a teacher cannot assign');
select test_support.act_as(:'admin_b');
select is(test_support.outcome(format('select public.velmora_assign_student_houses(%L, %L)', jsonb_build_array(:'osei'), :'red_b')),
          'P0001: A selected learner does not belong to your school.', 'another school''s administrator cannot assign our learner');

select test_support.act_as(:'admin_a');
select is(test_support.outcome(format('select public.velmora_assign_student_houses(%L, %L)', ids, house)), outcome, description)
from (values
  (jsonb_build_array(:'osei', :'learner_b'), :'red'::uuid, 'P0001: A selected learner does not belong to your school.',
   'another school''s learner is refused'),
  (jsonb_build_array('not-an-id'), :'red', 'P0001: A selected learner does not belong to your school.', 'a value that is no id'),
  (jsonb_build_array(:'osei'), :'red_b', 'P0001: Choose a house of your school.', 'another school''s house'),
  ((select jsonb_agg(gen_random_uuid()) from generate_series(1, 501)), :'red', 'P0001: Assign at most 500 learners at a time.',
   '501 learners at once'),
  ('{"id": 1}'::jsonb, :'red', 'P0001: Assign at most 500 learners at a time.', 'a map instead of a list'))
  as t(ids, house, outcome, description);

select lives_ok(format('select public.velmora_assign_student_houses(%L, %L)', jsonb_build_array(:'osei', :'learner_a', :'gone'), :'red'),
                'an administrator assigns learners to a house');
select is((select jsonb_agg(h -> 'member_count') from jsonb_array_elements(public.velmora_house_snapshot() -> 'houses') h),
          '[2, 0, 0, 0]', 'the house counts its active members');
select public.velmora_assign_student_houses(jsonb_build_array(:'osei'), :'blue');
select is((select jsonb_agg(h -> 'member_count') from jsonb_array_elements(public.velmora_house_snapshot() -> 'houses') h),
          '[1, 1, 0, 0]', 'moving a learner changes both counts');
select public.velmora_assign_student_houses(jsonb_build_array(:'osei'), null);
select is((select l ->> 'house_name' from jsonb_array_elements(public.velmora_house_snapshot() -> 'learners') l where l ->> 'id' = :'osei'),
          null, 'no house removes the membership');

select * from finish();
rollback;
