-- A learner without a number of its own is reached on the number of the oldest active guardian
-- account linked to it, and reaches another number whenever that account changes: linked,
-- unlinked, suspended, revoked or given another number. That counts as a change of the learner's
-- number: only permissions recorded since count for the learner. Yaw has no number; the Acheampong
-- account (a pending one, the oldest), the Darko account and the newer Mensah account all agreed
-- to SMS before they were linked to him. Runs in a rolled-back transaction.
begin;
select plan(3);
\ir ../../assessment/sample_school.sql
\ir ../guardian_numbers.sql

create function pg_temp.agreeing_account(p_name text, p_phone text, p_status text, p_age interval) returns uuid
language sql as $$
  insert into public.portal_access (school_id, email, phone, sms_opt_in, full_name, role, status, created_at)
  values (current_setting('sms.school')::uuid, 'g-' || gen_random_uuid() || '@t.test', p_phone, true, p_name,
          'guardian', p_status, now() - p_age)
  returning id
$$;
select pg_temp.agreeing_account('Mr Acheampong', '0553333333', 'pending', interval '3 days') as pending_account,
       pg_temp.agreeing_account('Mr Darko', '0551111111', 'active', interval '2 days') as darko_account,
       pg_temp.agreeing_account('Mrs Mensah', '0552222222', 'active', interval '1 day') as mensah_account \gset
insert into public.portal_access_students (portal_access_id, student_id)
  select a, :'yaw' from unnest(array[:'pending_account', :'darko_account', :'mensah_account']::uuid[]) a;
select set_config('sms.yaw', :'yaw', true), set_config('sms.pending', :'pending_account', true),
       set_config('sms.darko', :'darko_account', true), set_config('sms.mensah', :'mensah_account', true) \g /dev/null

-- Yaw's Guardian Contacts row: the number and what holds for it.
create function pg_temp.yaw() returns text
language sql as $$
  select (c ->> 'phone') || ': ' || case when c ->> 'optedIn' = 'true' then 'recorded (' || (c ->> 'consentSource') || ')'
                                         when c ->> 'withdrawn' = 'true' then 'withdrawn'
                                         else 'not recorded' end
  from jsonb_array_elements(pg_temp.sms('{"kind": "guardian_contacts"}') -> 'contacts') c
  where c ->> 'studentId' = current_setting('sms.yaw')
$$;

select is(pg_temp.yaw(), '0551111111: not recorded',
          'linked after the Darko account agreed, Yaw counts no permission for its number');
select is(pg_temp.sms(jsonb_build_object('kind', 'guardian_consent', 'studentId', :'yaw', 'optIn', true,
                                         'source', 'verbal', 'confirmedConsent', true)),
          '{"success": true}', 'permission is recorded through Yaw');

-- One act, as the administrator does it.
create function pg_temp.act(p_act text) returns void
language plpgsql as $$
declare
  v_admin uuid := current_setting('sms.admin')::uuid;
  v_yaw jsonb := jsonb_build_array(current_setting('sms.yaw'));
  v_save text := 'select public.velmora_save_portal_access(%L, %L, true, true, true, true, %L)';
  v_contact text := 'update public.portal_access set phone = %L, sms_opt_in = %L where id = %L';
begin
  case p_act
    when 'Darko account suspended' then
      perform pg_temp.as_user(v_admin, format(v_save, current_setting('sms.darko'), 'suspended', v_yaw));
    when 'Darko account active again' then
      perform pg_temp.as_user(v_admin, format(v_save, current_setting('sms.darko'), 'active', v_yaw));
    when 'Darko account saved unchanged' then
      perform pg_temp.as_user(v_admin, format(v_save, current_setting('sms.darko'), 'active', v_yaw));
    when 'Yaw unlinked from the Darko account' then
      perform pg_temp.as_user(v_admin, format(v_save, current_setting('sms.darko'), 'active', '[]'));
    when 'Darko account revoked' then
      perform pg_temp.as_user(v_admin, format('delete from public.portal_access where id = %L',
                                              current_setting('sms.darko')));
    when 'Darko account given a number that is no mobile' then
      perform pg_temp.as_user(v_admin, format(v_contact, '0123', false, current_setting('sms.darko')));
    when 'Darko account given another number unticked' then
      perform pg_temp.as_user(v_admin, format(v_contact, '0554444444', false, current_setting('sms.darko')));
    when 'Darko account given another number ticked' then
      perform pg_temp.as_user(v_admin, format(v_contact, '0554444444', true, current_setting('sms.darko')));
    when 'Mensah agreement saved again' then
      perform pg_temp.as_user(v_admin, format(v_contact, '0552222222', true, current_setting('sms.mensah')));
    when 'pending account activated' then
      perform pg_temp.as_user(v_admin, format(v_save, current_setting('sms.pending'), 'active', v_yaw));
    when 'pending account activated without Yaw' then
      perform pg_temp.as_user(v_admin, format(v_save, current_setting('sms.pending'), 'active', '[]'));
    when 'Yaw given a number of his own' then
      perform pg_temp.sms(jsonb_build_object('kind', 'guardian_phone', 'studentId', current_setting('sms.yaw'),
                                             'phone', '0245555555'));
  end case;
end $$;

-- Yaw's row after the acts; they are undone afterwards.
create function pg_temp.after(p_acts text[]) returns text
language plpgsql as $$
declare
  v_act text;
  v_seen text;
begin
  begin
    foreach v_act in array p_acts loop
      perform pg_temp.act(v_act);
    end loop;
    v_seen := pg_temp.yaw();
    raise exception using errcode = 'VT001';
  exception when sqlstate 'VT001' then
  end;
  return v_seen;
end $$;

select is(jsonb_object_agg(road, pg_temp.after(acts)), jsonb_object_agg(road, seen),
          'each change of the account Yaw is reached through counts as a change of his number')
from (values
  ('nothing done', '{}'::text[], '0551111111: recorded (verbal)'),
  ('suspended', '{Darko account suspended}', '0552222222: not recorded'),
  ('suspended and active again', '{Darko account suspended,Darko account active again}', '0551111111: not recorded'),
  ('saved unchanged', '{Darko account saved unchanged}', '0551111111: recorded (verbal)'),
  ('unlinked', '{Yaw unlinked from the Darko account}', '0552222222: not recorded'),
  ('revoked', '{Darko account revoked}', '0552222222: not recorded'),
  ('no mobile', '{Darko account given a number that is no mobile}', '0552222222: not recorded'),
  ('moved unticked', '{Darko account given another number unticked}', '0554444444: not recorded'),
  ('moved ticked', '{Darko account given another number ticked}', '0554444444: recorded (portal account)'),
  ('older account activated', '{pending account activated}', '0553333333: not recorded'),
  ('older account activated without Yaw', '{pending account activated without Yaw}',
   '0551111111: recorded (verbal)'),
  ('newer agreement saved again', '{Darko account suspended,Mensah agreement saved again}',
   '0552222222: recorded (portal account)'),
  ('own number', '{Yaw given a number of his own}', '+233245555555: not recorded')
) roads(road, acts, seen);

select * from finish();
rollback;
