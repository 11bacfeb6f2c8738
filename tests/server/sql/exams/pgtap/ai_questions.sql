-- The generate-ai-questions edge function: deterministic drafts of the asked type, and its refusals.
begin;
select plan(30);
\ir ../exam_school.sql

-- The request the generator page sends, with some keys replaced.
create function pg_temp.request(p_changes jsonb default '{}') returns jsonb language sql as $$
  select jsonb_build_object(
    'subject_id', (select id from public.subjects where name = 'Mathematics' and school_id is not null
                   and school_id = (select school_id from public.school_users where id = auth.uid())),
    'subject_name', 'Mathematics',
    'class_id', (select id from public.classes where name = 'Basic 7'
                 and school_id = (select school_id from public.school_users where id = auth.uid())),
    'class_name', 'Basic 7', 'topic', 'Fractions', 'subtopic', '', 'question_type', 'multiple_choice',
    'difficulty', 'medium', 'count', 5, 'marks_per_question', 2, 'instructions', '', 'strand', null,
    'sub_strand', null, 'content_standard_code', null, 'indicator_code', null, 'cognitive_level', null,
    'core_competences', '[]'::jsonb) || p_changes
$$;
create function pg_temp.generate(p_changes jsonb default '{}') returns edge.reply language sql as $$
  select edge.generate_ai_questions(pg_temp.request(p_changes), '{}')
$$;

select test_support.act_as(:'teacher_in');
select is((pg_temp.generate()).status, 200, 'a teacher of the school gets drafts');
select is((pg_temp.generate()).body, (pg_temp.generate()).body, 'the same request gives the same drafts');
select is(jsonb_array_length((pg_temp.generate()).body -> 'questions'), 5, 'exactly the asked number of drafts');
select is((pg_temp.generate()).body #>> '{questions,0,question_text}' like '[Draft 1] Mathematics (Basic 7): Fractions — %',
          true, 'a draft names its number, subject, class and topic');
select isnt((pg_temp.generate('{"topic": "Angles"}')).body #>> '{questions,0,options}',
            (pg_temp.generate()).body #>> '{questions,0,options}', 'another topic gives other options');
select is((select count(distinct q ->> 'question_text') from jsonb_array_elements((pg_temp.generate()).body -> 'questions') q)::int,
          5, 'the drafts of one request differ from each other');

-- Each type is well formed: options and answer as the type needs them.
select ok(bool_and(jsonb_array_length(q -> 'options') = 4 and q ->> 'correct_answer' = q #>> '{options,0}'
                   and q ->> 'question_type' = 'multiple_choice' and (q ->> 'marks')::numeric = 2
                   and q ->> 'difficulty' = 'medium'),
          'a multiple-choice draft has four options and the first is the answer')
from jsonb_array_elements((pg_temp.generate()).body -> 'questions') q;
select ok(bool_and(q -> 'options' = '["True", "False"]' and q ->> 'correct_answer' = 'True'),
          'a true/false draft answers True or False')
from jsonb_array_elements((pg_temp.generate('{"question_type": "true_false"}')).body -> 'questions') q;
select ok(bool_and(jsonb_typeof(q -> 'options') = 'null' and q ->> 'correct_answer' like 'Marking key:%'
                   and q ->> 'question_text' like '%Analyse%'),
          'a hard short-answer draft has a marking key and no options')
from jsonb_array_elements((pg_temp.generate('{"question_type": "short_answer", "difficulty": "hard"}')).body -> 'questions') q;
select ok(bool_and(jsonb_typeof(q -> 'options') = 'null' and q ->> 'correct_answer' like 'Marking key:%'
                   and q ->> 'question_text' like '%Describe%'),
          'an easy essay draft has a marking key and no options')
from jsonb_array_elements((pg_temp.generate('{"question_type": "essay", "difficulty": "easy"}')).body -> 'questions') q;
select is(((pg_temp.generate('{"count": 1, "strand": "Number", "indicator_code": "B7.1.1.1", "cognitive_level": "Apply", "core_competences": ["Critical thinking"]}'))
            .body -> 'questions' -> 0) - 'question_text' - 'options' - 'correct_answer',
          '{"marks": 2, "strand": "Number", "difficulty": "medium", "sub_strand": null, "question_type": "multiple_choice",
            "indicator_code": "B7.1.1.1", "cognitive_level": "Apply", "core_competences": ["Critical thinking"],
            "content_standard_code": null,
            "explanation": "Stand-in draft generated without an AI model. Review before approval."}'::jsonb,
          'the reply carries the asked marks and the curriculum fields of the request');
select is((pg_temp.generate('{"count": 1, "topic": "  ", "subject_name": "", "subtopic": "Halves"}')).body #>> '{questions,0,question_text}' like
          '[Draft 1] Mathematics (Basic 7): general revision — %(Halves)%', true,
          'a blank topic is general revision, and a blank subject name is the school''s own');

-- Refusals: HTTP 400 with the sentence under error.
select is(pg_temp.generate(changes), row(400, jsonb_build_object('error', refusal))::edge.reply, description)
from (values ('{"count": 0}'::jsonb, 'Choose between 1 and 30 questions.'::text, 'no question is too few'::text),
             ('{"count": 31}', 'Choose between 1 and 30 questions.', 'thirty-one are too many'),
             ('{"count": 2.5}', 'Choose between 1 and 30 questions.', 'a count is whole'),
             ('{"count": "5"}', 'Choose between 1 and 30 questions.', 'a count is a number'),
             ('{"question_type": "matching"}', 'Choose a question type: multiple choice, true/false, short answer or essay.',
              'an unknown type is refused'),
             ('{"difficulty": "extreme"}', 'Choose a difficulty: easy, medium or hard.', 'an unknown difficulty is refused'),
             ('{"marks_per_question": 0}', 'Marks per question must be greater than zero.', 'zero marks are refused'),
             ('{"marks_per_question": -1}', 'Marks per question must be greater than zero.', 'negative marks are refused'),
             ('{"marks_per_question": 101}', 'Marks per question can be at most 100.', 'marks are bounded'),
             ('{"class_id": "not-an-id"}', 'Choose a subject and class of your school.', 'a class id must be an id'),
             ('{"topic": 7}', 'The question request is not valid.', 'a topic is a text'),
             ('{"core_competences": "Creativity"}', 'Core competences must be a list of at most 30 short texts.',
              'competences come as a list'))
  cases(changes, refusal, description);
select is((pg_temp.generate(jsonb_build_object('topic', repeat('x', 201)))).body ->> 'error', 'The question request is not valid.',
          'a topic is at most 200 characters');
select is((pg_temp.generate(jsonb_build_object('instructions', repeat('x', 25000)))).status, 400,
          'an oversized request is refused');
select is(edge.generate_ai_questions('[1, 2]', '{}'), row(400, '{"error": "The question request is not valid."}'::jsonb)::edge.reply,
          'a request is an object');
select is((edge.generate_ai_questions(pg_temp.request('{}') || jsonb_build_object('subject_id', :'subject_b'), '{}')).body ->> 'error',
          'Choose a subject and class of your school.', 'another school''s subject is refused');

select test_support.act_as(:'inactive_a');
select is((edge.generate_ai_questions(jsonb_build_object('subject_id', :'math', 'class_id', :'b7', 'topic', 'x',
             'question_type', 'essay', 'difficulty', 'easy', 'count', 1, 'marks_per_question', 1), '{}')).status,
          403, 'an inactive teacher gets no drafts');
reset role;
select test_support.act_as_anon();
select is((edge.generate_ai_questions('{}', '{}')).status, 401, 'a caller without a session is asked to sign in');
reset role;

select * from finish();
rollback;
