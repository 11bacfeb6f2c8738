-- A withdrawal stays with its number: siblings share one guardian number, permission is recorded
-- through one, withdrawn through the other, and that learner moves to another number. The latest
-- decision for the number still holds for every kind of SMS, until a later consent for it.
-- Runs in a rolled-back transaction.
begin;
select plan(16);
\ir ../../assessment/sample_school.sql
\ir ../guardian_numbers.sql

-- The contact of one learner as the Guardian Contacts tab reads it.
create function pg_temp.contact(p_student uuid) returns jsonb
language sql as $$
  select c from jsonb_array_elements(pg_temp.sms('{"kind": "guardian_contacts"}') -> 'contacts') c
  where c ->> 'studentId' = p_student::text
$$;

create function pg_temp.individual_eligible(p_student uuid) returns jsonb
language sql as $$
  select pg_temp.sms(jsonb_build_object('kind', 'guardian_individual_preview', 'studentId', p_student,
                                        'message', 'Hi')) -> 'eligible'
$$;

-- Permission is recorded through Kofi and for Esi, then withdrawn through Ama, who then moves to
-- another number.
select is(array[pg_temp.consent(:'kofi', true), pg_temp.consent(:'esi', true), pg_temp.consent(:'ama', false),
                pg_temp.sms(jsonb_build_object('kind', 'guardian_phone', 'studentId', :'ama', 'phone', '0271234567'))],
          array_fill('{"success": true}'::jsonb, array[4]), 'consent, withdrawal and the move are recorded');

select is(pg_temp.contact(:'kofi'),
          jsonb_build_object('studentId', :'kofi', 'studentName', 'Kofi Boateng', 'className', '', 'guardianName', '',
                             'phone', '0244123456', 'phoneValid', true, 'optedIn', false, 'consentSource', null,
                             'withdrawn', true),
          'Kofi''s contact shows the number as withdrawn, his earlier permission no longer holding');
select is(pg_temp.contact(:'ama') ? 'withdrawn', false, 'Ama''s new number is not withdrawn');

-- Every kind of guardian SMS leaves the withdrawn number out.
select is(pg_temp.sms(body) -> answer, reply, description)
from (values
  ('{"kind": "guardian_preview", "message": "Hi"}'::jsonb, 'eligible', '1'::jsonb,
   'guardian SMS previews count only Esi''s number'),
  (jsonb_build_object('kind', 'guardian_bulk', 'message', 'Sports day on Friday.', 'confirmed', true,
                      'requestKey', gen_random_uuid()), 'submitted', '1', 'guardian bulk SMS is not sent to it'),
  (jsonb_build_object('kind', 'guardian_individual_send', 'studentId', :'kofi', 'message', 'Kofi was absent today.',
                      'confirmed', true, 'requestKey', gen_random_uuid()), 'error',
   '"This guardian cannot receive SMS: a valid number and recorded permission are needed."',
   'nor is an individual SMS to Kofi''s guardian'),
  (jsonb_build_object('kind', 'bulk', 'message', 'Parents meeting on Friday.', 'classId', null, 'confirmed', true,
                      'requestKey', gen_random_uuid()), 'submitted', '1', 'nor class SMS to the portal account'),
  (jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'confirmed', true, 'requestKey', gen_random_uuid()),
   'submitted', '1', 'nor the results notice')
) cases(body, answer, reply, description);
select results_eq($$select to_phone, count(*)::int from velmora_private.sms_outbox
                    where school_id = current_setting('sms.school')::uuid group by to_phone$$,
                  $$values ('+233501234567', 3)$$, 'the outbox holds only Esi''s guardian''s messages');

-- A later consent for the number, through Kofi, lifts the withdrawal; a later withdrawal by the
-- portal account withholds it again, and its later agreement lifts it once more.
select is(pg_temp.consent(:'kofi', true), '{"success": true}', 'permission is recorded again through Kofi');
select is(array[pg_temp.contact(:'kofi') -> 'optedIn', to_jsonb(pg_temp.contact(:'kofi') ? 'withdrawn'),
                pg_temp.individual_eligible(:'kofi')],
          array['true', 'false', '1']::jsonb[], 'the number is reached again');
update public.portal_access set sms_opt_in = false where id = :'boateng_account';
select is(array[pg_temp.individual_eligible(:'kofi'), pg_temp.contact(:'kofi') -> 'withdrawn'],
          array['0', 'true']::jsonb[], 'the account''s withdrawal withholds the number from Guardian Contacts too');
update public.portal_access set sms_opt_in = true where id = :'boateng_account';
select is(pg_temp.individual_eligible(:'kofi'), '1', 'and its later agreement lifts it');

-- Moving never decides for the old number: Esi's account changes number while agreeing, and Kofi
-- moves away from his; neither number is withdrawn, nor does either learner's earlier consent
-- count for the number it moves to.
update public.portal_access set phone = '0551234567' where id = :'esi_account';
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_phone', 'studentId', :'kofi', 'phone', '0261234567')),
          '{"success": true}', 'Kofi moves to another number');
select is((select array_agg(phone order by phone) from velmora_private.guardian_sms_number_decisions
           where school_id = :'school' and not opted_in),
          null, 'no number is withdrawn');
select is(pg_temp.contact(:'kofi') -> 'optedIn', 'false', 'Kofi''s permission does not follow him');

select * from finish();
rollback;
