text warmth: Тепло | Warmth

* ChangeBGMusic theme_winter
* ChangeBG winter_square,-0.6
* MakeSound bells
narrator: Двадцать третье декабря. До Нового года восемь дней, а у Майи ни одного подарка. | The twenty-third of December. Eight days to New Year, and Maya hasn't got a single present.

* StartClothes 5
* PanoramaTo -0.6;0.8
thought thinked: Почтовый ящик на площади принимает письма «куда угодно». Написать бы туда: «Хочу чуда». | The post box on the square takes letters to "anywhere". If only I could write: "I want a miracle".

vera happy: Майя! Ты тоже за открытками? | Maya! Are you here for cards too?
vera surprised: Подожди, ты что, пишешь письмо Деду Морозу? | Wait, are you writing a letter to Father Frost?

? n3_letter: Признаться Вере? | Tell Vera the truth?
  - Да. Мне очень нужно чудо. | Yes. I really need a miracle. {warmth +1} -> node9
  - Нет, это список покупок. | No, it's a shopping list. -> node10

== node9
vera happy: Тогда пишем вместе! Два письма быстрее долетят. | Then let's write together! Two letters fly faster.

== node11
* GetItem snowletter
* FadeInOut 0.8
* ChangeBG home_evening
* ChangeBGMusic theme_winter
narrator: Вечером в дверь позвонили. На коврике лежал конверт, тёплый, будто его только что держали в руках. | In the evening the doorbell rang. On the mat lay an envelope, warm, as if someone had only just been holding it.

* MakeSound bells
heroine surprised: «Чудо уже в пути. Загляни в окно». Вера, это ты?! | "The miracle is on its way. Look out of the window." Vera, is this you?!

vera happy: Я? Я вообще-то к тебе с мандаринами пришла. Смотри, снег пошёл! | Me? I only came round with tangerines. Look, it's snowing!

narrator: За окном падал первый настоящий снег. С Новым годом! | Outside the first real snow was falling. Happy New Year!
-> end

== node10
vera thinked: Список покупок с сердечками на полях? Ну-ну. | A shopping list with hearts in the margins? Sure.
-> node11

