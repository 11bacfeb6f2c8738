-- Student elections through their administration procedures: who reads and changes what, the
-- register, candidates, hashed codes, the one-way life cycle, hidden totals and the history.
begin;
select plan(49);
select * from test_support.two_schools() \gset

-- Basic 7 (class_a, with learner_a), Basic 8 and Basic 9 vote; Basic 6, withdrawn learners and
-- learners of another year do not.
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 8', 8) returning id as b8 \gset
insert into public.classes (school_id, name, level) values (:'school_a', 'Basic 6', 6) returning id as b6 \gset
insert into public.academic_years (school_id, name) values (:'school_a', '2025/2026') returning id as old_year \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Ɔsei Kwame') returning id as osei \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Ŋkansa Ɛfua') returning id as nkansa \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Junior Six') returning id as junior \gset
insert into public.students (school_id, full_name, status) values (:'school_a', 'Left Learner', 'withdrawn') returning id as gone \gset
insert into public.students (school_id, full_name) values (:'school_a', 'Last Year') returning id as last_year \gset
insert into public.student_enrolments (school_id, student_id, class_id, academic_year_id) values
  (:'school_a', :'osei', :'b8', :'year_a'), (:'school_a', :'nkansa', :'b8', :'year_a'),
  (:'school_a', :'junior', :'b6', :'year_a'), (:'school_a', :'gone', :'b8', :'year_a'),
  (:'school_a', :'last_year', :'b8', :'old_year');

-- The catalogue's write flag follows the caller's role.
select test_support.act_as(:'teacher_a');
select is(public.velmora_election_catalogue() -> 'can_write', 'false', 'a teacher reads the catalogue without writing');
select test_support.act_as(:'admin_a');
select is(public.velmora_election_catalogue() -> 'can_write', 'true', 'an administrator may create elections');

select throws_ok(format('select public.velmora_election_create(%L, %L)', year, title), 'P0001', refusal, description)
from (values (:'year_b'::uuid, 'Prefects'::text, 'Select an academic year of your school.'::text, 'a year of another school'::text),
             (:'year_a', '   ', 'Enter an election title of 1 to 100 characters.', 'a blank title'),
             (:'year_a', repeat('t', 101), 'Enter an election title of 1 to 100 characters.', 'a title over 100 characters'))
       as t(year, title, refusal, description);

select public.velmora_election_create(:'year_a', '  Prefects 2026  ') as election \gset
select public.velmora_election_detail(:'election') as detail \gset
select is(:'detail'::jsonb ->> 'title', 'Prefects 2026', 'the title is stored trimmed');
select is(:'detail'::jsonb ->> 'status', 'draft', 'a new election is a draft');
select is((select jsonb_agg(jsonb_build_array(p ->> 'title', p ->> 'award_mode'))
           from jsonb_array_elements(:'detail'::jsonb -> 'positions') p),
          '[["School Prefect", "main_assistant"], ["Compound Prefect", "main_assistant"], ["Sports Prefect", "main_assistant"],
            ["Health Prefect", "main_assistant"], ["Library Prefect", "single"], ["Entertainment Prefect", "single"]]',
          'the six positions come from the templates, in order');
select is((select jsonb_agg(v ->> 'full_name' order by v ->> 'full_name')
           from jsonb_array_elements(:'detail'::jsonb -> 'voters') v),
          '["Ama Mensah", "Ŋkansa Ɛfua", "Ɔsei Kwame"]',
          'the register holds the active Basic 7-9 learners of the year');
reset role;
select ok(exists (select from public.audit_log where school_id = :'school_a' and action = 'election.created'
                  and entity_id = :'election'), 'creating is in the school''s history');

select (p ->> 'id') as p1 from jsonb_array_elements(:'detail'::jsonb -> 'positions') with ordinality x(p, n) where n = 1 \gset
select (p ->> 'id') as p6 from jsonb_array_elements(:'detail'::jsonb -> 'positions') with ordinality x(p, n) where n = 6 \gset

-- Every changing procedure refuses anyone but an administrator of the school, itself.
select test_support.act_as(:'teacher_a');
select is(test_support.outcome(statement), '42501: Only a school administrator can make this change.', description)
from (values
  (format('select public.velmora_election_create(%L, %L)', :'year_a', 'T'), 'a teacher cannot create'),
  (format('select public.velmora_election_save_linked_candidate(%L, %L, null, %L, null)', :'election', :'p1', :'osei'),
   'nor add a candidate'),
  (format('select public.velmora_election_candidate(%L, %L, %L, '''', null, true)', :'election', :'p1', gen_random_uuid()),
   'nor remove one'),
  (format('select public.velmora_election_refresh_register(%L)', :'election'), 'nor refresh the register'),
  (format('select public.velmora_election_issue_codes(%L, null)', :'election'), 'nor issue codes'),
  (format('select public.velmora_election_set_state(%L, %L)', :'election', 'open'), 'nor open voting'),
  (format('select public.velmora_election_prepare_station(%L)', :'election'), 'nor prepare a phone'))
  as t(statement, description);
select is(public.velmora_election_detail(:'election') -> 'can_write', 'false', 'a teacher reads the election without writing');
select test_support.act_as(:'admin_b');
select throws_ok(format('select public.velmora_election_detail(%L)', :'election'), 'P0001',
                 'This election could not be found.', 'another school''s administrator cannot read it');
select throws_ok(format('select public.velmora_election_issue_codes(%L, null)', :'election'), 'P0001',
                 'This election could not be found.', 'nor issue its codes');

-- Candidates: learners of the register, once per position, photos of at most 135,000 bytes.
select test_support.act_as(:'admin_a');
select throws_ok(format('select public.velmora_election_save_linked_candidate(%L, %L, null, %L, %L)',
                        :'election', :'p1', student, photo), 'P0001', refusal, description)
from (values (:'junior'::uuid, null::text, 'Choose a learner from the voter register.'::text, 'a learner not on the register'::text),
             (:'learner_b', null, 'Choose a learner from the voter register.', 'another school''s learner'),
             (:'osei', translate(encode(convert_to(repeat('x', 135001), 'UTF8'), 'base64'), E'\n', ''),
              'Candidate photos must be 135 KB or smaller.', 'a photo of 135,001 bytes'),
             (:'osei', 'not base64!', 'Choose a candidate photo in JPEG or PNG form.', 'a photo that is not Base64'))
       as t(student, photo, refusal, description);
select lives_ok(format('select public.velmora_election_save_linked_candidate(%L, %L, null, %L, %L)', :'election', :'p1',
                       :'osei', translate(encode(convert_to(repeat('x', 135000), 'UTF8'), 'base64'), E'\n', '')),
                'a photo of exactly 135,000 bytes is accepted');
select throws_ok(format('select public.velmora_election_save_linked_candidate(%L, %L, null, %L, null)', :'election', :'p1', :'osei'),
                 'P0001', 'This learner is already a candidate for this position.', 'a learner stands once per position');
select public.velmora_election_save_linked_candidate(:'election', :'p1', null, :'nkansa', null);
select throws_ok(format('select public.velmora_election_set_state(%L, %L)', :'election', 'open'), 'P0001',
                 'Every position needs at least one candidate before voting opens.', 'opening needs all six positions');
select public.velmora_election_save_linked_candidate(:'election', (p ->> 'id')::uuid, null, :'osei', null)
from jsonb_array_elements(:'detail'::jsonb -> 'positions') with ordinality x(p, n) where n > 1;

-- Linked names follow the learner while the election is not closed.
update public.students set full_name = 'Ɔsei Kwame Junior' where id = :'osei';
select is((select c ->> 'full_name' from jsonb_array_elements(public.velmora_election_detail(:'election') -> 'positions' -> 5 -> 'candidates') c),
          'Ɔsei Kwame Junior', 'a candidate''s name follows the learner record');

-- Codes: five characters of the code alphabet, only in the issuing reply, stored as hashes.
select public.velmora_election_issue_codes(:'election', null) as codes \gset
select is(jsonb_array_length(:'codes'::jsonb), 3, 'every registered learner gets a code');
select ok((select bool_and(c ->> 'voting_code' ~ '^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{5}$') from jsonb_array_elements(:'codes'::jsonb) c),
          'codes are five characters of the unambiguous alphabet');
reset role;
select ok(not exists (select from velmora_private.election_voters v, jsonb_array_elements(:'codes'::jsonb) c
                      where v.election_id = :'election' and strpos(v::text, c ->> 'voting_code') > 0),
          'no register row holds a plain code');
select is(public.velmora_election_issue_codes(:'election', null), '[]', 'a second issue finds nobody without a code');
select (c ->> 'voting_code') as osei_code from jsonb_array_elements(:'codes'::jsonb) c where c ->> 'full_name' like 'Ɔsei%' \gset
select test_support.act_as(:'admin_a');
select is(jsonb_array_length(public.velmora_election_issue_codes(:'election', :'osei')), 1, 'a lost unused code is replaced');
reset role;
select isnt(velmora_private.election_code_hash(:'election', :'osei_code'),
            (select code_hash from velmora_private.election_voters where election_id = :'election' and student_id = :'osei'),
            'the replaced code no longer matches');
select test_support.act_as(:'admin_a');

-- Opening: one way, freezing candidates and the register.
select lives_ok(format('select public.velmora_election_set_state(%L, %L)', :'election', 'open'), 'an administrator opens voting');
select is(test_support.outcome(statement), outcome, description)
from (values
  (format('select public.velmora_election_set_state(%L, %L)', :'election', 'open'),
   'P0001: Only a draft election can be opened.', 'opening twice is refused'),
  (format('select public.velmora_election_save_linked_candidate(%L, %L, null, %L, null)', :'election', :'p6', :'nkansa'),
   'P0001: Candidates can change only while the election is a draft.', 'candidates are frozen'),
  (format('select public.velmora_election_refresh_register(%L)', :'election'),
   'P0001: The voter register can change only while the election is a draft.', 'the register is frozen'),
  (format('select public.velmora_election_set_state(%L, %L)', :'election', 'reopen'),
   'P0001: Choose open or close.', 'an unknown move is refused'))
  as t(statement, outcome, description);
select ok(not (public.velmora_election_detail(:'election') -> 'positions' -> 0 -> 'candidates' -> 0 ? 'votes'),
          'an open election''s detail holds no vote totals');
select ok(public.velmora_election_prepare_station(:'election') ->> 'station_key' ~ '^[A-Za-z0-9]{32}$',
          'a voting phone gets a 32-character key');

-- Two ballots, then closing shows the totals.
select public.velmora_election_detail(:'election') as open_detail \gset
reset role;
select velmora_private.election_cast(:'election', null, student_id,
         (select jsonb_object_agg(p ->> 'id', p -> 'candidates' -> (case when n = 1 then 1 else 0 end) ->> 'id')
          from jsonb_array_elements(:'open_detail'::jsonb -> 'positions') with ordinality x(p, n)))
from velmora_private.election_voters where election_id = :'election' and student_id in (:'osei', :'learner_a');
select test_support.act_as(:'admin_a');
select lives_ok(format('select public.velmora_election_set_state(%L, %L)', :'election', 'close'), 'an administrator closes voting');
select is((select jsonb_agg(jsonb_build_array(c ->> 'full_name', (c ->> 'votes')::integer))
           from jsonb_array_elements(public.velmora_election_detail(:'election') -> 'positions' -> 0 -> 'candidates') c),
          '[["Ɔsei Kwame Junior", 0], ["Ŋkansa Ɛfua", 2]]', 'a closed election shows each candidate''s votes');
select is((select count(*) filter (where (v ->> 'voted')::boolean)
           from jsonb_array_elements(public.velmora_election_detail(:'election') -> 'voters') v), 2::bigint,
          'the register shows who voted');
select is(test_support.outcome(statement), outcome, description)
from (values
  (format('select public.velmora_election_set_state(%L, %L)', :'election', 'close'),
   'P0001: Only an open election can be closed.', 'a closed election cannot be closed again'),
  (format('select public.velmora_election_set_state(%L, %L)', :'election', 'open'),
   'P0001: Only a draft election can be opened.', 'nor reopened'),
  (format('select public.velmora_election_issue_codes(%L, null)', :'election'),
   'P0001: Voting codes cannot be issued after voting has closed.', 'no codes after closing'))
  as t(statement, outcome, description);
reset role;
select is((select array_agg(action order by created_at) from public.audit_log
           where school_id = :'school_a' and entity_id = :'election'),
          array['election.created', 'election.opened', 'election.closed'], 'each state change is in the school''s history');
select test_support.act_as(:'admin_a');
select is((select jsonb_agg(a ->> 'action') from jsonb_array_elements(public.velmora_election_detail(:'election') -> 'audit') a),
          '["closed", "station_prepared", "opened", "code_replaced", "codes_issued", "candidate_saved", "candidate_saved",
            "candidate_saved", "candidate_saved", "candidate_saved", "candidate_saved", "candidate_saved", "created"]',
          'the election''s own history, newest first');

select * from finish();
rollback;
