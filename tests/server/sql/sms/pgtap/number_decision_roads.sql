-- A guardian number has one decision, its latest, whatever road made it. Ama and Kofi share their
-- guardian's number, on which the Boateng portal account (linked to Kofi) also stands; permission
-- was recorded through both learners. Each road below starts from there; afterwards every kind
-- that sends, every preview and both Guardian Contacts rows follow the number's decision, apart
-- from a row whose number changed, which counts only decisions made since. Runs in a rolled-back
-- transaction.
begin;
select plan(17);
\ir ../../assessment/sample_school.sql
\ir ../guardian_numbers.sql
select set_config('sms.ama', :'ama', true), set_config('sms.kofi', :'kofi', true),
       set_config('sms.account', :'boateng_account', true) \g /dev/null

select is(array[pg_temp.consent(:'ama', true), pg_temp.consent(:'kofi', true)],
          array_fill('{"success": true}'::jsonb, array[2]), 'permission is recorded through both learners');

-- One act on a road, as the administrator does it.
create function pg_temp.act(p_act text) returns void
language plpgsql as $$
declare
  v_ama uuid := current_setting('sms.ama')::uuid;
  v_kofi uuid := current_setting('sms.kofi')::uuid;
  v_learner uuid := case when p_act like '%Ama%' then v_ama else v_kofi end;
  v_account text := format('update public.portal_access set phone = %%L, sms_opt_in = %%L where id = %L',
                           current_setting('sms.account'));
  v_reply jsonb := '{"success": true}';
begin
  case regexp_replace(p_act, 'Ama|Kofi', 'X')
    when 'verbal permission through X' then
      v_reply := pg_temp.sms(jsonb_build_object('kind', 'guardian_consent', 'studentId', v_learner, 'optIn', true,
                                                'source', 'verbal', 'confirmedConsent', true));
    when 'withdrawal through X' then
      v_reply := pg_temp.consent(v_learner, false);
    when 'bulk digital permission through X' then
      v_reply := pg_temp.sms(jsonb_build_object('kind', 'guardian_bulk_consent', 'studentIds', jsonb_build_array(v_learner),
                                                'source', 'digital', 'confirmedConsent', true)) - 'updated' - 'warning';
    when 'X moved away and back' then
      v_reply := pg_temp.sms(jsonb_build_object('kind', 'guardian_phone', 'studentId', v_learner, 'phone', '0271234567'))
                 || pg_temp.sms(jsonb_build_object('kind', 'guardian_phone', 'studentId', v_learner, 'phone', '0244123456'));
    when 'X moved away' then
      v_reply := pg_temp.sms(jsonb_build_object('kind', 'guardian_phone', 'studentId', v_learner, 'phone', '0261234567'));
    when 'agreement ticked off' then
      perform pg_temp.as_user(current_setting('sms.admin')::uuid, format(v_account, '0244123456', false));
    when 'agreement ticked on' then
      perform pg_temp.as_user(current_setting('sms.admin')::uuid, format(v_account, '0244123456', true));
    when 'agreement saved again' then
      perform pg_temp.as_user(current_setting('sms.admin')::uuid, format(v_account, '024 412 3456', true));
    when 'agreeing account moved away and back' then
      perform pg_temp.as_user(current_setting('sms.admin')::uuid, format(v_account, '0271234567', true));
      perform pg_temp.as_user(current_setting('sms.admin')::uuid, format(v_account, '0244123456', true));
    when 'new agreeing account' then
      perform pg_temp.as_user(current_setting('sms.admin')::uuid, format(
        'insert into public.portal_access (school_id, email, phone, sms_opt_in, role) values (%L, %L, %L, true, %L)',
        current_setting('sms.school'), 'new-guardian@t.test', '0244123456', 'guardian'));
  end case;
  if v_reply is distinct from '{"success": true}' then
    raise exception '% was refused: %', p_act, v_reply;
  end if;
end $$;

-- A Guardian Contacts row as the tab tells it.
create function pg_temp.contact(p_student uuid) returns text
language sql as $$
  select case when c ->> 'optedIn' = 'true' then 'recorded (' || (c ->> 'consentSource') || ')'
              when c ->> 'withdrawn' = 'true' then 'withdrawn'
              else 'not recorded' end
  from jsonb_array_elements(pg_temp.sms('{"kind": "guardian_contacts"}') -> 'contacts') c
  where c ->> 'studentId' = p_student::text
$$;

-- Esi's family's number is counted by every preview and sent every message; the Boatengs' number
-- (0244123456) as well where it holds permission.
create function pg_temp.previews_counting_it() returns text[]
language sql as $$
  select coalesce(array_agg(preview order by preview), '{}')
  from (values
    ('class SMS', pg_temp.sms('{"kind": "preview", "message": "Hi", "classId": null}') -> 'eligible', '2'::jsonb),
    ('results SMS', pg_temp.sms(jsonb_build_object('kind', 'results_preview',
                                                   'periodId', current_setting('sms.period'))) -> 'eligible', '2'),
    ('guardian bulk', pg_temp.sms('{"kind": "guardian_preview", "message": "Hi"}') -> 'eligible', '2'),
    ('Ama''s guardian', pg_temp.sms(jsonb_build_object('kind', 'guardian_individual_preview', 'message', 'Hi',
                                                       'studentId', current_setting('sms.ama'))) -> 'eligible', '1'),
    ('Kofi''s guardian', pg_temp.sms(jsonb_build_object('kind', 'guardian_individual_preview', 'message', 'Hi',
                                                        'studentId', current_setting('sms.kofi'))) -> 'eligible', '1')
  ) previews(preview, eligible, counting_it)
  where eligible = counting_it
$$;

create temporary table sends (body jsonb) on commit drop;
insert into sends values
  (jsonb_build_object('kind', 'bulk', 'message', 'Parents meeting on Friday.', 'classId', null, 'confirmed', true)),
  (jsonb_build_object('kind', 'results_send', 'periodId', :'period', 'confirmed', true)),
  (jsonb_build_object('kind', 'guardian_bulk', 'message', 'Sports day on Friday.', 'confirmed', true)),
  (jsonb_build_object('kind', 'guardian_individual_send', 'studentId', :'ama', 'message', 'Ama was absent today.',
                      'confirmed', true)),
  (jsonb_build_object('kind', 'guardian_individual_send', 'studentId', :'kofi', 'message', 'Kofi was absent today.',
                      'confirmed', true)),
  (jsonb_build_object('kind', 'invite', 'portalAccessId', :'boateng_account'));
select set_config('sms.period', :'period', true) \g /dev/null
select is(array(select kind from velmora_private.sms_kinds where sends except select body ->> 'kind' from sends),
          '{}'::text[], 'every kind that sends is tried');

create function pg_temp.sends_reaching_it() returns text[]
language plpgsql as $$
begin
  perform pg_temp.sms(body || jsonb_build_object('requestKey', gen_random_uuid())) from sends;
  return (select coalesce(array_agg(distinct case o.kind when 'bulk' then 'class SMS' when 'results' then 'results SMS'
                                                         when 'guardian_bulk' then 'guardian bulk'
                                                         when 'invite' then 'portal invitation'
                                                         else split_part(s.full_name, ' ', 1) || '''s guardian' end), '{}')
          from velmora_private.sms_outbox o
          left join public.students s on s.id = o.student_id
          where o.school_id = current_setting('sms.school')::uuid and o.to_phone = '+233244123456');
end $$;

-- What the road leaves: both rows, the previews counting the number and the sends reaching it. The
-- road's changes are undone afterwards, so the next one starts from the same place.
create function pg_temp.after(p_acts text[]) returns jsonb
language plpgsql as $$
declare
  v_act text;
  v_seen jsonb;
begin
  begin
    foreach v_act in array p_acts loop
      perform pg_temp.act(v_act);
    end loop;
    v_seen := jsonb_build_object('Ama', pg_temp.contact(current_setting('sms.ama')::uuid),
                                 'Kofi', pg_temp.contact(current_setting('sms.kofi')::uuid),
                                 'previews', pg_temp.previews_counting_it(),
                                 'sends', pg_temp.sends_reaching_it());
    raise exception using errcode = 'VT001';
  exception when sqlstate 'VT001' then
  end;
  return v_seen;
end $$;

select is(pg_temp.after(acts),
          jsonb_build_object('Ama', ama, 'Kofi', kofi,
                             'previews', (select coalesce(array_agg(s order by s), '{}') from unnest(reached) s
                                          where s <> 'portal invitation'),
                             'sends', (select coalesce(array_agg(s order by s), '{}') from unnest(reached) s)),
          road)
from (values
  ('{}'::text[], 'recorded (written)', 'recorded (written)', '{class SMS,results SMS,guardian bulk,Ama''s guardian,Kofi''s guardian,portal invitation}'::text[],
   'permission recorded through both reaches the number on every road'),
  ('{withdrawal through Ama}', 'withdrawn', 'withdrawn', '{}',
   'a withdrawal through one learner withholds it from every kind'),
  ('{agreement ticked off}', 'withdrawn', 'withdrawn', '{}',
   'so does the portal account''s agreement ticked off'),
  ('{withdrawal through Ama,agreement saved again}', 'recorded (portal account)', 'recorded (portal account)',
   '{class SMS,results SMS,guardian bulk,Ama''s guardian,Kofi''s guardian,portal invitation}',
   'the account''s agreement saved again for its number permits it for both learners'),
  ('{withdrawal through Ama,new agreeing account}', 'recorded (portal account)', 'recorded (portal account)',
   '{class SMS,results SMS,guardian bulk,Ama''s guardian,Kofi''s guardian,portal invitation}',
   'as does a new account agreeing on it'),
  ('{withdrawal through Ama,agreement ticked off,agreement ticked on}', 'recorded (portal account)',
   'recorded (portal account)', '{class SMS,results SMS,guardian bulk,Ama''s guardian,Kofi''s guardian,portal invitation}',
   'and the agreement ticked on from off'),
  ('{withdrawal through Ama,verbal permission through Kofi}', 'recorded (verbal)', 'recorded (verbal)',
   '{class SMS,results SMS,guardian bulk,Ama''s guardian,Kofi''s guardian,portal invitation}',
   'permission recorded through the other learner holds for both'),
  ('{agreement ticked off,verbal permission through Ama}', 'recorded (verbal)', 'recorded (verbal)',
   '{class SMS,results SMS,guardian bulk,Ama''s guardian,Kofi''s guardian,portal invitation}',
   'also after the account''s withdrawal'),
  ('{withdrawal through Ama,agreeing account moved away and back}', 'recorded (portal account)',
   'recorded (portal account)', '{class SMS,results SMS,guardian bulk,Ama''s guardian,Kofi''s guardian,portal invitation}',
   'so does the account given the number again with its agreement ticked'),
  ('{withdrawal through Ama,bulk digital permission through Kofi}', 'withdrawn', 'withdrawn', '{}',
   'nor does permission recorded in bulk, which leaves a withdrawn number to be reviewed alone'),
  ('{Kofi moved away and back,bulk digital permission through Kofi}', 'recorded (digital)', 'recorded (digital)',
   '{class SMS,results SMS,guardian bulk,Ama''s guardian,Kofi''s guardian,portal invitation}',
   'permission recorded in bulk through one learner holds for both'),
  ('{Ama moved away and back}', 'not recorded', 'recorded (written)',
   '{class SMS,results SMS,guardian bulk,Kofi''s guardian,portal invitation}',
   'a learner moved back to the number counts no permission recorded before the move'),
  ('{Ama moved away and back,verbal permission through Kofi}', 'recorded (verbal)', 'recorded (verbal)',
   '{class SMS,results SMS,guardian bulk,Ama''s guardian,Kofi''s guardian,portal invitation}',
   'until permission is recorded for the number after it'),
  ('{Ama moved away and back,withdrawal through Kofi}', 'withdrawn', 'withdrawn', '{}',
   'while a withdrawal counts for it whenever it was made'),
  ('{Kofi moved away}', 'recorded (written)', 'not recorded',
   '{class SMS,results SMS,guardian bulk,Ama''s guardian,portal invitation}',
   'a learner moving away decides nothing for the number it leaves, nor takes its permission along')
) roads(acts, ama, kofi, reached, road);

select * from finish();
rollback;
