-- A closed ticket's thread is the operators' only: the person who raised it reopens it first
-- (reopen_support_ticket), while a resolved ticket still takes the raiser's reply. The ticket's
-- row is locked while the message is added, so a ticket closed meanwhile is seen closed.
create or replace function public.post_support_message(p_ticket_id uuid, p_message text, p_internal_note boolean)
returns void
language plpgsql security definer set search_path = pg_catalog
as $$
declare
  v_me public.school_users := velmora_private.support_caller();
  v_ticket public.support_tickets := velmora_private.support_ticket_for(v_me, p_ticket_id);
  v_message text := velmora_private.trim_space(p_message);
  v_note boolean := coalesce(p_internal_note, false);
begin
  if v_note and v_me.role <> 'platform_admin' then
    raise exception 'Only Velmora Support can add internal notes.' using errcode = '42501';
  end if;
  if v_message = '' then
    raise exception 'Write a message before sending.';
  end if;
  if char_length(v_message) > 4000 then
    raise exception 'A support message can be at most 4000 characters.';
  end if;
  select * into v_ticket from public.support_tickets where id = v_ticket.id for no key update;
  if v_me.role <> 'platform_admin' and v_ticket.status = 'closed' then
    raise exception 'This support ticket is closed. Reopen it to add a message.';
  end if;

  insert into public.support_messages (ticket_id, sender_user_id, sender_role, message, internal_note)
  values (v_ticket.id, v_me.id, v_me.role, v_message, v_note);
  update public.support_tickets set last_activity_at = now() where id = v_ticket.id;
  if v_me.role = 'platform_admin' and not v_note and v_ticket.created_by <> v_me.id then
    insert into public.notifications (school_id, user_id, title, message, kind, entity_type, entity_id)
    values (v_ticket.school_id, v_ticket.created_by, 'Velmora Support replied',
            v_ticket.ticket_number || ': ' || v_ticket.subject, 'info', 'support_ticket', v_ticket.id::text);
  end if;
end $$;
