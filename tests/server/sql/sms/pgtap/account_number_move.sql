-- A portal account whose mobile is corrected to another number and back with its agreement
-- unticked does not revive the number's withdrawal: no kind of SMS reaches it until an explicit act
-- releases it, and the account given the number with its agreement ticked is one. The
-- administrator reads the decision that holds for a number as an account saved with it would count
-- it. Runs in a rolled-back transaction.
begin;
select plan(14);
\ir ../../assessment/sample_school.sql
\ir ../guardian_numbers.sql

-- The administrator's statements, one after another.
create function pg_temp.as_admin(p_statements text[]) returns void
language plpgsql as $$
declare
  v_statement text;
begin
  foreach v_statement in array p_statements loop
    perform pg_temp.as_user(current_setting('sms.admin')::uuid, v_statement);
  end loop;
end $$;

create function pg_temp.withdrawn(p_phone text) returns boolean
language sql as $$
  select exists (select from velmora_private.sms_number_decision(current_setting('sms.school')::uuid, p_phone, null) d
                 where d.withdrawn)
$$;

-- Permission is recorded through Kofi and for Esi, then withdrawn through Ama; the administrator
-- corrects the Boatengs' mobile to another number and back, the agreement unticked.
select is(array[pg_temp.consent(:'kofi', true), pg_temp.consent(:'esi', true), pg_temp.consent(:'ama', false)],
          array_fill('{"success": true}'::jsonb, array[3]), 'consent and withdrawal are recorded');
select decided_at as withdrawn_at from velmora_private.guardian_sms_number_decisions
where school_id = :'school' and phone = '+233244123456' \gset
select pg_temp.as_admin(array[
  format('update public.portal_access set phone = %L, sms_opt_in = false where id = %L', '0271234567', :'boateng_account'),
  format('update public.portal_access set phone = %L, sms_opt_in = false where id = %L', '0244123456', :'boateng_account')])
  \g /dev/null
select is(pg_temp.withdrawn('+233244123456'), true, 'the number is still withdrawn after the move back');

-- Every kind that sends leaves the withdrawn number out.
create temporary table sends (kind text primary key, body jsonb) on commit drop;
insert into sends values
  ('bulk', jsonb_build_object('message', 'Parents meeting on Friday.', 'classId', null, 'confirmed', true)),
  ('results_send', jsonb_build_object('periodId', :'period', 'confirmed', true)),
  ('guardian_bulk', jsonb_build_object('message', 'Sports day on Friday.', 'confirmed', true)),
  ('guardian_individual_send', jsonb_build_object('studentId', :'kofi', 'message', 'Kofi was absent today.',
                                                  'confirmed', true)),
  ('invite', jsonb_build_object('portalAccessId', :'boateng_account'));
select is(array(select kind from velmora_private.sms_kinds where sends except select kind from sends),
          '{}'::text[], 'every kind that sends is tried');
select is(array_agg(pg_temp.sms(body || jsonb_build_object('kind', kind, 'requestKey', gen_random_uuid())) ->> 'error'
                    order by kind),
          array[null, null, 'This guardian cannot receive SMS: a valid number and recorded permission are needed.',
                'This guardian withdrew permission for SMS to this number. Send the invitation by email instead.', null],
          'the sends to the withdrawn number are refused, the others submitted')
from sends;
select results_eq($$select to_phone, count(*)::int from velmora_private.sms_outbox
                    where school_id = current_setting('sms.school')::uuid group by to_phone$$,
                  $$values ('+233501234567', 3)$$, 'the outbox holds only Esi''s family''s messages');

-- The administrator reads the decision for the number as written on any record: a new account
-- counts every decision, an account the one for its own number since it last changed, and for
-- another number only a withdrawal; an over-long text and another school's number give nothing,
-- another school's account is not found and a teacher is refused.
create function pg_temp.decision(p_user uuid, p_phone text, p_account uuid) returns text
language sql as $$
  select pg_temp.value_or_error(p_user, format('select public.velmora_sms_number_decision(%L, %L)', p_phone, p_account))
$$;
select is(pg_temp.decision(:'admin', '024 412 3456', null)::jsonb,
          jsonb_build_object('decision', 'withdrawn', 'source', null, 'decidedAt', :'withdrawn_at'::timestamptz),
          'the administrator reads when the number was withdrawn');
select pg_temp.guardian(:'school', '0271111111', :'yaw') as yaw_account \gset
select is(array[pg_temp.decision(:'admin', '0501234567', null)::jsonb - 'decidedAt',
                pg_temp.decision(:'admin', '0501234567', :'esi_account')::jsonb - 'decidedAt',
                pg_temp.decision(:'admin', '0501234567', :'yaw_account')::jsonb - 'decidedAt',
                pg_temp.decision(:'admin', '0501234567', :'boateng_account')::jsonb - 'decidedAt',
                pg_temp.decision(:'admin', '0244123456', :'boateng_account')::jsonb - 'decidedAt'],
          array['{"decision": "permitted", "source": "written"}', '{"decision": "permitted", "source": "written"}',
                '{"decision": null, "source": null}', '{"decision": null, "source": null}',
                '{"decision": "withdrawn", "source": null}']::jsonb[],
          'a permission counts for a new account and for the account on that number, not for another account');
select is(array[pg_temp.decision(:'admin', repeat(' ', 40) || '0244123456', null),
                pg_temp.decision(:'admin_b', '0244123456', null),
                pg_temp.decision(:'admin_b', '0244123456', :'boateng_account'),
                pg_temp.decision(:'teacher', '0244123456', null)],
          array['{"source": null, "decision": null, "decidedAt": null}',
                '{"source": null, "decision": null, "decidedAt": null}',
                'Portal access account was not found in your school.',
                'Only a school administrator can check SMS permission.'],
          'an over-long text and another school give nothing; a teacher is refused');

-- Each act, from the number withdrawn again, and whether it releases the number.
select is(pg_temp.withdrawn('+233244123456'), not releases, act)
from (values
  (array[format('update public.portal_access set phone = %L, sms_opt_in = true where id = %L', '0271234567',
                :'boateng_account'),
         format('update public.portal_access set phone = %L, sms_opt_in = true where id = %L', '0244123456',
                :'boateng_account')],
   true, 'moving the account away and back with its agreement ticked releases it'),
  (array[format('update public.portal_access set phone = %L, sms_opt_in = false where id = %L', '0271234567',
                :'boateng_account'),
         format('update public.portal_access set phone = %L, sms_opt_in = false where id = %L', '0244123456',
                :'boateng_account')],
   false, 'moving it away and back with its agreement unticked releases nothing'),
  (array[format('select edge.send_school_sms(%L, %L)', jsonb_build_object(
                  'kind', 'guardian_consent', 'studentId', :'kofi', 'optIn', true, 'source', 'verbal',
                  'confirmedConsent', true), '{}')],
   true, 'permission recorded through Kofi on Guardian Contacts releases it'),
  (array[format('update public.portal_access set phone = %L, sms_opt_in = true where id = %L', '024 412 3456',
                :'boateng_account')],
   true, 'saving the account''s agreement for its unchanged number releases it'),
  (array[format('update public.portal_access set phone = %L, sms_opt_in = false where id = %L', '0271234567',
                :'boateng_account'),
         format('update public.portal_access set phone = %L, sms_opt_in = true where id = %L', '0244123456',
                :'boateng_account')],
   true, 'the agreement ticked on from off, with the number, releases it'),
  (array[format('insert into public.portal_access (school_id, email, phone, sms_opt_in, role) '
                'values (%L, %L, %L, true, %L)', :'school', 'new-guardian@t.test', '0244123456', 'guardian')],
   true, 'a new account agreeing on the number releases it')
) acts(statements, releases, act)
cross join lateral (select pg_temp.consent(:'ama', false), pg_temp.as_admin(statements)) acted;

select * from finish();
rollback;
