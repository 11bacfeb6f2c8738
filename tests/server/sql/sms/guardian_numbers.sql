-- Guardian SMS against the sample school: the administrator's requests to the SMS function, and a
-- scene of siblings on one guardian number. Ama and her brother Kofi are reached on 0244123456,
-- the number of the Boatengs' portal account (linked to Kofi); Esi on 0501234567, as is her
-- family's account. Both accounts agreed to SMS. Every learner has an approved result.
select set_config('sms.admin', :'admin', true), set_config('sms.school', :'school', true) \g /dev/null

create function pg_temp.sms(p_body jsonb) returns jsonb
language plpgsql as $$
declare
  v_reply edge.reply;
begin
  perform test_support.act_as(current_setting('sms.admin')::uuid);
  v_reply := edge.send_school_sms(p_body, '{}');
  perform set_config('role', 'none', true);
  return v_reply.body;
end $$;

create function pg_temp.consent(p_student uuid, p_opt_in boolean) returns jsonb
language sql as $$
  select pg_temp.sms(jsonb_build_object('kind', 'guardian_consent', 'studentId', p_student, 'optIn', p_opt_in,
                                        'source', 'written', 'confirmedConsent', p_opt_in))
$$;

create function pg_temp.guardian(p_school uuid, p_phone text, p_learner uuid) returns uuid
language sql as $$
  with account as (
    insert into public.portal_access (school_id, email, phone, sms_opt_in, full_name, role, status)
    values (p_school, 'g-' || gen_random_uuid() || '@t.test', p_phone, true, 'Guardian', 'guardian', 'active') returning id)
  insert into public.portal_access_students (portal_access_id, student_id) select id, p_learner from account
  returning portal_access_id
$$;

update public.students set guardian_phone = '0244123456' where id in (:'ama', :'kofi');
update public.students set guardian_phone = '0501234567' where id = :'esi';
select pg_temp.guardian(:'school', '0244123456', :'kofi') as boateng_account,
       pg_temp.guardian(:'school', '0501234567', :'esi') as esi_account \gset
insert into public.result_records (school_id, assessment_period_id, student_id, status)
  select :'school', :'period', s, 'approved' from unnest(array[:'ama', :'kofi', :'esi', :'yaw']::uuid[]) s;
update public.assessment_periods set status = 'approved' where id = :'period';
