-- Curriculum reference data and blueprints: one framework per level, the six competences, a
-- blueprint saved with its rows in one step or not at all, and who may write one. Runs in a
-- rolled-back transaction.
begin;
select plan(17);
\ir ../sample_school.sql

select is((select string_agg(l || ':' || (select string_agg(f.code, '+') from public.nacca_curriculum_frameworks f
                                          where l between f.min_level and f.max_level), ' ' order by l)
           from generate_series(2, 9) l),
          '2:B1-B3 3:B1-B3 4:B4-B6 5:B4-B6 6:B4-B6 7:B7-B9 8:B7-B9 9:B7-B9', 'each level from 2 to 9 finds exactly one framework');
select throws_ok($$insert into public.nacca_curriculum_frameworks (code, name, phase_name, min_level, max_level)
                   values ('B6-B7', 'Bridge', 'Bridge', 6, 7)$$, '23P01', null, 'overlapping level ranges are refused');
select is(pg_temp.as_user_value(:'teacher', 'select string_agg(code, '' '' order by code desc) from public.nacca_core_competences where active'),
          'PL DL CP CI CG CC', 'staff read the six core competences');

select id as framework from public.nacca_curriculum_frameworks where code = 'B7-B9' \gset
create function pg_temp.save_blueprint(p_user uuid, p_period uuid, p_framework uuid, p_version text, p_items jsonb,
                                       p_duration integer default 90, p_total numeric default 70) returns jsonb
language sql as $$
  select pg_temp.as_user_value(p_user, format(
    'select public.velmora_save_assessment_blueprint(%L, %L, %L, %L, %s, %s, %L, %L, %L)', p_period, p_framework,
    'Assessment of Learning', 'End-of-Term Examination', p_duration, p_total, p_version, ' Covers number. ', p_items))::jsonb
$$;

create function pg_temp.row(p_strand text, p_marks numeric, p_competences jsonb default '[]') returns jsonb
language sql as $$
  select jsonb_build_object('strand', p_strand, 'sub_strand', 'Operations', 'content_standard_code', 'B7.1.1.1',
                            'indicator_code', 'B7.1.1.1.1', 'cognitive_level', 'Apply', 'item_type', 'Short answer',
                            'marks', p_marks, 'core_competences', p_competences, 'notes', '')
$$;

-- Everything stored for the period's blueprint, as one text.
create function pg_temp.stored(p_period uuid) returns text
language sql as $$
  select b.purpose || ' | ' || b.duration_minutes || ' | ' || b.total_marks || ' | ' || coalesce(b.curriculum_version, '<null>')
         || ' | ' || b.teacher_notes || ' | ' || (select string_agg(i.sequence_no || ' ' || i.strand || ' ' || i.marks || ' '
                                                                     || i.core_competences::text, '; ' order by i.sequence_no)
                                                  from public.assessment_blueprint_items i where i.blueprint_id = b.id)
  from public.assessment_blueprints b where b.assessment_period_id = p_period
$$;

select pg_temp.save_blueprint(:'teacher', :'period', :'framework', '  ',
                              jsonb_build_array(pg_temp.row('Number', 10, '["CP", "CC"]'), pg_temp.row('Algebra', 5))) as saved \gset
select is(pg_temp.stored(:'period'),
          'Assessment of Learning | 90 | 70 | <null> | Covers number. | 1 Number 10 ["CP", "CC"]; 2 Algebra 5 []',
          'the scope teacher saves the blueprint with its rows; a blank version is stored as null');
select is((:'saved'::jsonb -> 'nacca_curriculum_frameworks' ->> 'code') || ' ' || jsonb_array_length(:'saved'::jsonb -> 'assessment_blueprint_items')
          || ' ' || (:'saved'::jsonb ->> 'created_by'), 'B7-B9 2 ' || :'teacher',
          'the reply is the stored blueprint with its framework and rows');

-- Saving again replaces every row; a row read back keeps its stored keys and is numbered anew.
select pg_temp.save_blueprint(:'admin', :'period', :'framework', 'NaCCA 2020',
                              jsonb_build_array(pg_temp.row('Geometry', 4),
                                                (:'saved'::jsonb -> 'assessment_blueprint_items' -> 1) || '{"sequence_no": 9}',
                                                pg_temp.row('Data', 2.5, '["DL"]'))) as resaved \gset
select is(pg_temp.stored(:'period'),
          'Assessment of Learning | 90 | 70 | NaCCA 2020 | Covers number. | 1 Geometry 4 []; 2 Algebra 5 []; 3 Data 2.5 ["DL"]',
          'the administrator''s save replaces the rows and numbers them 1..n');
select is((select count(*)::int || ' ' || min(created_by::text) from public.assessment_blueprints where assessment_period_id = :'period'),
          '1 ' || :'teacher', 'one blueprint per period, still naming its first author');

-- A save that fails on any row keeps the stored blueprint as it was.
select throws_ok(format('select pg_temp.save_blueprint(%L, %L, %L, %L, %L, %s, %s)', :'teacher', :'period', :'framework', 'v2', c.items,
                        c.duration, c.total),
                 'P0001', c.message, c.description)
from (values
  (jsonb_build_array(pg_temp.row('Number', 3), pg_temp.row('Algebra', 0)), 90, 70, 'Enter marks greater than zero.',
   'a row without marks above zero refuses the whole save'),
  (jsonb_build_array(pg_temp.row('Number', 3, '["XX"]')), 90, 70, 'Choose core competences from the list.',
   'an unknown competence code refuses the save'),
  ('[]'::jsonb, 90, 70, 'Enter valid duration and total marks, and add at least one curriculum coverage row.',
   'a blueprint needs a coverage row'),
  (jsonb_build_array(pg_temp.row('Number', 3)), 0, 70,
   'Enter valid duration and total marks, and add at least one curriculum coverage row.', 'a duration of 0'),
  (jsonb_build_array(pg_temp.row('Number', 3) || jsonb_build_object('strand', repeat('x', 1001))), 90, 70,
   'A blueprint field is too long or not text.', 'an over-long text')
) c(items, duration, total, message, description);
select is(pg_temp.stored(:'period'),
          'Assessment of Learning | 90 | 70 | NaCCA 2020 | Covers number. | 1 Geometry 4 []; 2 Algebra 5 []; 3 Data 2.5 ["DL"]',
          'the refused saves changed nothing');

select throws_ok(format('select pg_temp.save_blueprint(%L, %L, %L, null, %L)', c.who, :'period', :'framework',
                        jsonb_build_array(pg_temp.row('Number', 3))),
                 'P0001', 'You are not assigned to this assessment.', c.description)
from (values (:'other_teacher'::uuid, 'a teacher outside the scope cannot save it'),
             (:'admin_b'::uuid, 'another school''s administrator cannot save it')) c(who, description);

-- Direct writes follow the same rules.
select throws_ok(format('select pg_temp.as_user(%L, %L)', :'other_teacher',
                        format('insert into public.assessment_blueprint_items (blueprint_id, sequence_no, marks) values (%L, 4, 1)',
                               :'saved'::jsonb ->> 'id')),
                 '42501', null, 'a teacher outside the scope cannot add a row');
select is(pg_temp.as_user_value(:'admin_b', 'select count(*) from public.assessment_blueprint_items'), '0',
          'another school reads no blueprint rows');

select * from finish();
rollback;
