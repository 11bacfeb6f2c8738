-- GES staffing classifications: administrators of the school read and save them (one row per
-- staff member, the writer stamped); nobody else reads or writes them, and an upsert on the staff
-- member's key never reaches another school's row.
begin;
select plan(15);
select * from test_support.two_schools() \gset

-- An upsert as the client sends it.
create function pg_temp.save(p_school uuid, p_staff uuid, p_gender text, p_level text,
                             p_writer uuid default null) returns text
language sql as $$
  select test_support.outcome(format(
    'insert into public.ges_staffing_details (school_id, staff_user_id, gender, '
    'teacher_training_status, reporting_level, updated_by) values (%L, %L, %L, %L, %L, %L) '
    'on conflict (staff_user_id) do update set school_id = excluded.school_id, gender = '
    'excluded.gender, teacher_training_status = excluded.teacher_training_status, '
    'reporting_level = excluded.reporting_level, updated_by = excluded.updated_by',
    p_school, p_staff, p_gender, 'trained', p_level, p_writer))
$$;
grant execute on function pg_temp.save(uuid, uuid, text, text, uuid) to authenticated, anon;

select test_support.act_as(:'admin_a');
select is(pg_temp.save(:'school_a', :'teacher_a', 'male', 'JHS', :'teacher_a'), 'done',
          'an administrator saves a classification of the school''s teacher');
select is(pg_temp.save(:'school_a', :'teacher_a', 'female', 'Primary'), 'done',
          'saving again replaces it');
select results_eq(
  format('select gender, reporting_level, updated_by from public.ges_staffing_details where staff_user_id = %L', :'teacher_a'),
  format('values (%L, %L, %L::uuid)', 'female', 'Primary', :'admin_a'),
  'one row with the later values, naming the administrator who saved it');
select is(pg_temp.save(:'school_a', :'admin_a', 'male', 'Non-teaching'), 'done',
          'the administrator classifies themself');
select is(left(pg_temp.save(:'school_a', :'class_teacher_a', 'Male', 'JHS'), 5), '23514',
          'a value outside the allowed set is refused');
select is(left(pg_temp.save(:'school_b', :'teacher_b', 'male', 'JHS'), 5), '42501',
          'another school''s id in the row is refused');
select is(test_support.outcome(format('delete from public.ges_staffing_details where staff_user_id = %L', :'admin_a')),
          '42501: permission denied for table ges_staffing_details', 'nobody deletes a classification');

select test_support.act_as(:'admin_b');
select is((select count(*)::integer from public.ges_staffing_details), 0,
          'another school''s administrator reads none of them');
select is(pg_temp.save(:'school_b', :'teacher_a', 'male', 'KG'),
          '42501: You do not have permission to use another school''s data.',
          'an upsert naming our teacher under the other school is refused');
select is(test_support.outcome(format(
            'update public.ges_staffing_details set gender = %L where staff_user_id = %L', 'male', :'teacher_a')),
          'done', 'an update of our row by the other school reaches nothing');
select is(pg_temp.save(:'school_b', :'teacher_b', 'male', 'KG'), 'done',
          'the other school classifies its own teacher');

select test_support.act_as(:'teacher_a');
select is((select count(*)::integer from public.ges_staffing_details), 0, 'a teacher reads none');
select is(left(pg_temp.save(:'school_a', :'teacher_a', 'male', 'JHS'), 5), '42501',
          'a teacher cannot save one');

select test_support.act_as_anon();
select is(left(pg_temp.save(:'school_a', :'teacher_a', 'male', 'JHS'), 5), '42501',
          'signed out, nothing is saved');

reset role;
select results_eq(
  format('select school_id, gender, reporting_level from public.ges_staffing_details where staff_user_id = %L', :'teacher_a'),
  format('values (%L::uuid, %L, %L)', :'school_a', 'female', 'Primary'),
  'our teacher''s row is as the administrator left it');
select * from finish();
rollback;
