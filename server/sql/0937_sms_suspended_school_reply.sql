-- send-school-sms refuses a suspended school with the refusal every road gives (HTTP 403).

create or replace function edge.send_school_sms(p_body jsonb, p_claims jsonb) returns edge.reply
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_kind velmora_private.sms_kinds;
  v_school uuid;
  v_key uuid;
  v_stored velmora_private.sms_requests;
  v_reply jsonb;
begin
  if auth.uid() is null then
    return row(401, jsonb_build_object('success', false, 'error', 'Please sign in.'))::edge.reply;
  end if;
  select * into v_kind from velmora_private.sms_kinds
  where kind = case when jsonb_typeof(p_body) = 'object' then p_body ->> 'kind' end;
  if not found then
    return row(200, velmora_private.sms_refusal('This SMS request is not supported.'))::edge.reply;
  end if;
  if velmora_private.is_inactive_staff() then
    return row(200, velmora_private.sms_refusal(
      'This staff account is inactive. Ask your school administrator to reactivate it.'))::edge.reply;
  end if;
  v_school := velmora_private.admin_school();
  if v_school is null then
    return row(200, velmora_private.sms_refusal('Only a school administrator can send school SMS.'))::edge.reply;
  end if;
  if not velmora_private.school_writable(v_school) then
    return velmora_private.suspended_school_reply();
  end if;

  if v_kind.sends then
    if coalesce(p_body ->> 'requestKey', '') !~* '^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$' then
      return row(200, velmora_private.sms_refusal('Send the SMS again: its request key is missing.'))::edge.reply;
    end if;
    v_key := (p_body ->> 'requestKey')::uuid;
    -- Claiming the key makes a second request with it wait for the first and then answer its reply.
    insert into velmora_private.sms_requests (request_key, school_id, kind, created_by)
    values (v_key, v_school, v_kind.kind, auth.uid())
    on conflict (request_key) do nothing;
    if not found then
      select * into v_stored from velmora_private.sms_requests where request_key = v_key;
      if v_stored.school_id = v_school and v_stored.kind = v_kind.kind and v_stored.reply is not null then
        return row(200, v_stored.reply)::edge.reply;
      end if;
      return row(200, velmora_private.sms_refusal('This SMS request key was already used.'))::edge.reply;
    end if;
    if v_kind.confirms and (p_body -> 'confirmed') is distinct from 'true' then
      v_reply := velmora_private.sms_refusal('Confirm the SMS charges before sending.');
    elsif velmora_private.setting('sms_sender_approved') is distinct from 'true' then
      v_reply := velmora_private.sms_refusal('SMS sender ID approval is pending. Preview only.');
    end if;
  end if;

  if v_reply is null then
    execute format('select %s($1, $2, $3)', v_kind.handler) into v_reply using v_school, p_body, v_key;
  end if;
  if v_key is not null then
    if v_reply ->> 'success' = 'true' then
      update velmora_private.sms_requests set reply = v_reply where request_key = v_key;
    else
      delete from velmora_private.sms_requests where request_key = v_key;
    end if;
  end if;
  return row(200, v_reply)::edge.reply;
end $$;

