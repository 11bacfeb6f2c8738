-- A guardian account's SMS agreement decides for a number only when the write itself sets it. A
-- REST caller changes an account with a PATCH whose body names the columns it sets, and the
-- gateway's UPDATE sets those columns only: a body that carries `phone` alone on an account whose
-- stored agreement is ticked records no permission for the new number, while one that carries
-- `sms_opt_in` true does. The account's stored agreement, which the administrator's dialogs open
-- with, follows: a number changed alone leaves it unticked, as nothing counts for the account on
-- its new number. Ama and Kofi's number (0244123456) is withdrawn through Ama; both accounts agree,
-- Esi's family's on 0501234567. Every road starts from there and is undone afterwards. Runs in a
-- rolled-back transaction.
begin;
select plan(14);
\ir ../../assessment/sample_school.sql
\ir ../guardian_numbers.sql
select set_config('sms.kofi', :'kofi', true), set_config('sms.boateng', :'boateng_account', true),
       set_config('sms.esi_account', :'esi_account', true) \g /dev/null

select is(array[pg_temp.consent(:'kofi', true), pg_temp.consent(:'esi', true), pg_temp.consent(:'ama', false)],
          array_fill('{"success": true}'::jsonb, array[3]), 'the Boatengs'' number is withdrawn through Ama');

-- A PATCH of the account as the administrator sends it: the body's columns, and no other, set.
create function pg_temp.patch(p_account uuid, p_body jsonb) returns void
language plpgsql as $$
begin
  perform pg_temp.as_user(current_setting('sms.admin')::uuid, format(
    'update public.portal_access set %s where id = %L',
    (select string_agg(format('%I = %L', key, value #>> '{}'), ', ') from jsonb_each(p_body)), p_account));
end $$;

-- What holds after the PATCHes (account name and body, in turn): Kofi's Guardian Contacts row,
-- and for each account the decision it is reached on as the administrator reads it, whether SMS
-- reaches it and its stored agreement. The PATCHes are undone afterwards.
create function pg_temp.after(p_patches jsonb) returns jsonb
language plpgsql as $$
declare
  v_patch jsonb;
  v_seen jsonb;
begin
  begin
    for v_patch in select value from jsonb_array_elements(p_patches) loop
      perform pg_temp.patch(current_setting('sms.' || (v_patch ->> 0))::uuid, v_patch -> 1);
    end loop;
    select jsonb_build_object(
             'Kofi', (select case when c ->> 'optedIn' = 'true' then 'recorded' when c ->> 'withdrawn' = 'true'
                                  then 'withdrawn' else 'not recorded' end
                      from jsonb_array_elements(pg_temp.sms('{"kind": "guardian_contacts"}') -> 'contacts') c
                      where c ->> 'studentId' = current_setting('sms.kofi')),
             'accounts', jsonb_object_agg(name, jsonb_build_object(
               'decision', pg_temp.value_or_error(current_setting('sms.admin')::uuid, format(
                             'select public.velmora_sms_number_decision(%L, %L) ->> ''decision''', pa.phone, pa.id)),
               'reached', exists (select from velmora_private.sms_portal_guardians(pa.school_id) g
                                  where g.portal_access_id = pa.id),
               'agreed', pa.sms_opt_in)))
      into v_seen
    from (values ('boateng', current_setting('sms.boateng')::uuid),
                 ('esi_account', current_setting('sms.esi_account')::uuid)) accounts(name, id)
    join public.portal_access pa on pa.id = accounts.id;
    raise exception using errcode = 'VT001';
  exception when sqlstate 'VT001' then
  end;
  return v_seen;
end $$;

create function pg_temp.seen(p_kofi text, p_boateng text, p_esi text, p_agreed text) returns jsonb
language sql as $$
  select jsonb_build_object('Kofi', p_kofi, 'accounts', jsonb_build_object(
    'boateng', jsonb_build_object('decision', p_boateng, 'reached', p_boateng is not distinct from 'permitted',
                                  'agreed', p_agreed in ('both', 'boateng')),
    'esi_account', jsonb_build_object('decision', p_esi, 'reached', p_esi is not distinct from 'permitted',
                                      'agreed', p_agreed in ('both', 'esi_account'))))
$$;

select is(pg_temp.after(patches), pg_temp.seen(kofi, boateng, esi, agreed), road)
from (values
  ('[["esi_account", {"phone": "0244123456"}]]'::jsonb, 'withdrawn', 'withdrawn', 'withdrawn', 'boateng',
   'phone alone, onto the withdrawn number: the number stays withdrawn for every learner and account'),
  ('[["esi_account", {"phone": "0261234567"}]]', 'withdrawn', 'withdrawn', null, 'boateng',
   'phone alone, onto a number nobody decided: the account is not reached on it, nor shown agreeing'),
  ('[["boateng", {"sms_opt_in": false}], ["esi_account", {"phone": "0244123456"}]]', 'withdrawn', 'withdrawn',
   'withdrawn', 'none', 'phone alone, onto the number an account''s holder ticked off: it stays withdrawn'),
  ('[["boateng", {"phone": "0271234567"}], ["boateng", {"phone": "0244123456"}]]', 'withdrawn', 'withdrawn',
   'permitted', 'esi_account', 'phone alone, away and back: nothing is brought back'),
  ('[["boateng", {"phone": "024 412 3456"}]]', 'withdrawn', 'withdrawn', 'permitted', 'both',
   'phone alone, written otherwise but the same number: nothing changes'),
  ('[["esi_account", {"phone": "0244123456", "sms_opt_in": true}]]', 'recorded', 'permitted', 'permitted', 'both',
   'phone with the agreement ticked: permission is recorded for the new number'),
  ('[["esi_account", {"phone": "0261234567", "sms_opt_in": true}]]', 'withdrawn', 'withdrawn', 'permitted', 'both',
   'and for a number nobody decided'),
  ('[["esi_account", {"sms_opt_in": true, "phone": "0261234567"}]]', 'withdrawn', 'withdrawn', 'permitted',
   'both', 'whichever comes first in the body'),
  ('[["boateng", {"sms_opt_in": true}]]', 'recorded', 'permitted', 'permitted', 'both',
   'the agreement alone, saved again for the account''s number: permission is recorded'),
  ('[["boateng", {"phone": "0271234567", "sms_opt_in": true}], ["boateng", {"phone": "0244123456", "sms_opt_in": true}]]',
   'recorded', 'permitted', 'permitted', 'both', 'away and back with the agreement ticked each time'),
  ('[["boateng", {"sms_opt_in": true}], ["boateng", {"phone": "0271234567"}]]', 'recorded', null, 'permitted',
   'esi_account', 'the agreement saved, then the phone alone: the permission stays with the old number'),
  ('[["esi_account", {"sms_opt_in": false}], ["esi_account", {"phone": "0261234567"}], ["esi_account", {"phone": "0501234567"}]]',
   'withdrawn', 'withdrawn', 'withdrawn', 'boateng',
   'the agreement ticked off withdraws its number, and moving back keeps it so'),
  ('[["esi_account", {"phone": "0261234567"}], ["esi_account", {"sms_opt_in": true}]]', 'withdrawn', 'withdrawn',
   'permitted', 'both', 'a phone moved alone, then the agreement ticked for it: permission from then on')
) roads(patches, kofi, boateng, esi, agreed, road);

select * from finish();
rollback;
