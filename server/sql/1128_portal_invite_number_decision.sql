-- The SMS invitation of a portal account follows the decision that holds for its number
-- (velmora_private.sms_number_decision, 0940): a number whose latest decision is a withdrawal is
-- not sent one.

create or replace function velmora_private.sms_portal_invite(p_school uuid, p_body jsonb, p_request_key uuid)
returns jsonb
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_access public.portal_access := velmora_private.invitable_portal_access(p_school, p_body);
  v_phone text;
  v_school public.schools;
begin
  if v_access.id is null then
    return velmora_private.sms_refusal('Portal access account was not found in your school.');
  end if;
  v_phone := velmora_private.sms_phone(v_access.phone);
  if v_access.role <> 'guardian' or v_access.status <> 'active' or v_phone is null
     or not exists (select from public.portal_access_students l where l.portal_access_id = v_access.id) then
    return velmora_private.sms_refusal(
      'Portal access SMS invitations need an active guardian account with a valid mobile number and a linked learner.');
  end if;
  if exists (select from velmora_private.sms_number_decision(p_school, v_phone, null) d where d.withdrawn) then
    return velmora_private.sms_refusal(
      'This guardian withdrew permission for SMS to this number. Send the invitation by email instead.');
  end if;
  select * into v_school from public.schools where id = p_school;
  perform velmora_private.sms_submit(
    p_school, p_request_key, 'invite', v_phone, null, v_access.id,
    v_school.name || ': your Velmora parent portal access is ready. School code ' || v_school.school_code
      || '. Sign in at ' || velmora_private.portal_sign_in_address(null)
      || ' and choose Set or reset my password.');
  perform velmora_private.audit(p_school, auth.uid(), 'portal_access.invited', 'portal_access',
                                v_access.id::text, jsonb_build_object('channel', 'sms'));
  return jsonb_build_object('success', true, 'submitted', 1);
end $$;

drop function velmora_private.sms_withdrawn_numbers(uuid);

revoke all on function velmora_private.sms_portal_invite(uuid, jsonb, uuid) from public;
